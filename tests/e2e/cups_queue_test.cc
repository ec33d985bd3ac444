// A real print queue: a private CUPS scheduler, started here as the user
// running the tests with its own configuration directory, listening on the
// loopback address, with a raw queue "labels". The pipe port sends a job
// through "lp -h 127.0.0.1:PORT -d labels -o raw" and the bytes that reach
// the queue's device are compared with those sent.
//
// The queue's device is a socket printer (socket://127.0.0.1:PORT, as a
// network printer on port 9100 is) that this test plays, writing what it
// receives to a file: CUPS 2.4 writes nothing to a file: device when a raw
// job passes through no filter, so a file: device cannot show the bytes.
//
// If cupsd is missing or cannot start, the test fails and says why.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ports/pipe_port.h"
#include "platform/testing/temp_directory.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A listening TCP socket on 127.0.0.1 at a port the system chose.
int listenOnLoopback(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// A free loopback port for cupsd's Listen.
int freePort() {
  int port = 0;
  const int fd = listenOnLoopback(port);
  if (fd >= 0) close(fd);
  return port;
}

// The queue's printer: takes connections on 127.0.0.1 and appends every
// byte received to a file.
class SocketPrinter {
 public:
  explicit SocketPrinter(std::string file) : file_(std::move(file)) {
    listener_ = listenOnLoopback(port_);
    if (listener_ >= 0) thread_ = std::thread([this] { run(); });
  }
  ~SocketPrinter() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
  }
  int port() const { return port_; }
  int jobs() const { return jobs_; }

 private:
  void run() {
    while (!stopping_) {
      pollfd entry{listener_, POLLIN, 0};
      if (poll(&entry, 1, 50) <= 0) continue;
      const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      std::ofstream out(file_, std::ios::binary | std::ios::app);
      char buffer[4096];
      for (;;) {
        pollfd data{connection, POLLIN, 0};
        if (poll(&data, 1, 50) == 0) {
          if (stopping_) break;
          continue;
        }
        const ssize_t n = read(connection, buffer, sizeof buffer);
        if (n <= 0) break;
        out.write(buffer, n);
      }
      out.close();
      close(connection);
      ++jobs_;
    }
  }

  std::string file_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::atomic<int> jobs_ = 0;
  std::thread thread_;
};

// A cupsd of our own, in the foreground, stopped by its process id.
class PrivateCupsd {
 public:
  PrivateCupsd(const std::string& root, const std::string& deviceUri) : root_(root) {
    for (const char* dir : {"conf", "spool", "cache", "state", "tmp", "log"})
      std::filesystem::create_directories(root_ + "/" + dir);
    // cupsd runs its backends as the user lp (when started as root), which
    // must reach the spool directory below ours.
    for (auto dir = std::filesystem::path(root_); dir != dir.root_path(); dir = dir.parent_path()) {
      if (dir == std::filesystem::temp_directory_path()) break;
      std::filesystem::permissions(dir, std::filesystem::perms::others_exec | std::filesystem::perms::group_exec,
                                   std::filesystem::perm_options::add);
    }
    port_ = freePort();
    writeFile(root_ + "/conf/cupsd.conf",
              "Listen 127.0.0.1:" + std::to_string(port_) +
                  "\n"
                  "LogLevel info\n"
                  "Browsing No\n"
                  "WebInterface No\n"
                  "DefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    writeFile(root_ + "/conf/cups-files.conf",
              "ServerRoot " + root_ + "/conf\nRequestRoot " + root_ + "/spool\nCacheDir " + root_ +
                  "/cache\nStateDir " + root_ + "/state\nTempDir " + root_ + "/tmp\nErrorLog " + root_ +
                  "/log/error_log\nAccessLog " + root_ + "/log/access_log\nPageLog " + root_ +
                  "/log/page_log\nPrintcap " + root_ + "/state/printcap\nFileDevice Yes\n");
    // A raw queue: no PPD, so no filter touches the bytes.
    writeFile(root_ + "/conf/printers.conf",
              "<Printer labels>\nState Idle\nAccepting Yes\nDeviceURI " + deviceUri + "\n</Printer>\n");
  }

  ~PrivateCupsd() { stop(); }

  // Starts cupsd and waits (up to 15 seconds) until it takes connections;
  // empty when it does, else why not.
  std::string start() {
    const std::string cupsd = findCupsd();
    if (cupsd.empty())
      return "cupsd not found in /usr/sbin or /usr/local/sbin (Debian package cups-daemon; "
             "scripts/install-deps.sh installs it)";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const std::string log = root_ + "/log/cupsd.out";
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const std::string conf = root_ + "/conf/cupsd.conf";
    const std::string files = root_ + "/conf/cups-files.conf";
    std::string a0 = "cupsd", a1 = "-f", a2 = "-c", a4 = "-s";
    std::string a3 = conf, a5 = files;
    char* arguments[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), nullptr};
    const int spawned = posix_spawn(&pid_, cupsd.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = -1;
      return "cupsd could not be started: " + std::string(strerror(spawned));
    }
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "cupsd exited at start (status " + std::to_string(status) + "):\n" + logs();
      }
      if (takesConnections()) return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "cupsd took no connection on 127.0.0.1:" + std::to_string(port_) + " within 15 seconds:\n" + logs();
  }

  // SIGTERM to our cupsd alone, then (after five seconds) SIGKILL.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
  }

  int port() const { return port_; }
  std::string logs() const {
    return contentOf(root_ + "/log/cupsd.out") + contentOf(root_ + "/log/error_log");
  }

 private:
  static std::string findCupsd() {
    for (const char* path : {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd"})
      if (access(path, X_OK) == 0) return path;
    return {};
  }

  bool takesConnections() const {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
  }

  std::string root_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// The kind of stream a label job sends: reset, codes, text, the bytes 0 and
// 255, and every other byte value once.
std::string labelStream() {
  std::string bytes = std::string("\x1b@\x1b" "3\x18", 5) + "  DISK 1 OF 3\r\n" + std::string("\x0f\x00\xff\x0c", 4);
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TEST(CupsQueue, ARawQueueReceivesExactlyTheBytesThePipePortSent) {
  platform::testing::TempDirectory temp;
  const std::string printed = temp.file("printed.bin");
  SocketPrinter printer(printed);
  ASSERT_GT(printer.port(), 0) << "no loopback port for the queue's printer";
  PrivateCupsd cupsd(temp.file("cups"), "socket://127.0.0.1:" + std::to_string(printer.port()));
  const std::string why = cupsd.start();
  ASSERT_TRUE(why.empty()) << why;
  if (access("/usr/bin/lp", X_OK) != 0) FAIL() << "lp not found (Debian package cups-client)";

  const std::string job = labelStream();
  platform::ports::PipePort port("lp -h 127.0.0.1:" + std::to_string(cupsd.port()) + " -d labels -o raw");
  port.startJob();
  for (const char c : job) {
    std::uint8_t status = port.status();
    for (int i = 0; i < 1000 && status == 0x10; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      status = port.status();
    }
    ASSERT_EQ(status, 0x90) << cupsd.logs();
    ASSERT_EQ(port.print(static_cast<std::uint8_t>(c)), 0x90);
  }
  EXPECT_TRUE(port.endJob()) << "lp did not take the job:\n" << cupsd.logs();

  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (printer.jobs() == 0 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(printer.jobs(), 1) << "the queue sent nothing to its printer within 30 seconds:\n" << cupsd.logs();
  EXPECT_EQ(contentOf(printed), job);
  cupsd.stop();
}

}  // namespace
