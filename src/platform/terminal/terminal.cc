#include "platform/terminal/terminal.h"

#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_presenter.h"
#include "platform/terminal/terminal_session.h"

namespace platform::terminal {

// Declared in the order they are built; destroyed in reverse, the session last.
struct Terminal::Parts {
  TerminalSession session;
  TerminalPresenter presenter{session.screen()};
  TerminalKeys keys{session.screen(), presenter, terminationSignalled};
};

Terminal::Terminal() : parts_(std::make_unique<Parts>()) {}

Terminal::~Terminal() = default;

Presenter& Terminal::presenter() { return parts_->presenter; }

KeySource& Terminal::keys() { return parts_->keys; }

}  // namespace platform::terminal
