#include "platform/dos_services.h"

namespace platform {

DosServices::DosServices(Environment& environment, Clock& clock, FileSystem& files, DriveMap& drives)
    : environment_(environment), clock_(clock), files_(files), drives_(drives) {}

}  // namespace platform
