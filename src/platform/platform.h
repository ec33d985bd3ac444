// Everything the program needs of the machine it runs on. main() builds the
// real one over the terminal and the host; tests build one over test doubles.
#pragma once

#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/key_source.h"
#include "platform/presenter.h"
#include "platform/printer_port.h"

namespace platform {

// Non-owning; whoever builds the Platform owns the parts and outlives the program.
struct Platform {
  Presenter& presenter;
  KeySource& keys;
  Clock& clock;
  Environment& environment;
  Heap& heap;
  FileSystem& files;
  DriveMap& drives;
  PortMap& ports;
};

}  // namespace platform
