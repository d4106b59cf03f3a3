// Exit code: the version code this process sees.
#include "os_version.h"

int main() {
    return GetWindowsVersionCode();
}
