#include "platform/window/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace platform::window {

namespace {

// What libdbus looks for where no address is named.
bool UserBusExists() {
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  if (runtimeDir == nullptr || *runtimeDir == '\0') return false;
  struct stat st = {};
  return stat((std::string(runtimeDir) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

void StartNoSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if ((address != nullptr && *address != '\0') || UserBusExists()) return;
  // An address that no transport answers: connecting fails at once, and
  // nothing is launched.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace platform::window
