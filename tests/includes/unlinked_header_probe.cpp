// Built by the test unlinked_header_refused only, which expects the second include to fail:
// the first comes from a library the probe links, the second from one it does not.
#include "export/CsvWriter.h"
#include "ui/common/Cp1251.h"
