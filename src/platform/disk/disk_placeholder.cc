namespace platform::disk {}
