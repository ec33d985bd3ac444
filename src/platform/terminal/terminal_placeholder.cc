namespace platform::terminal {}
