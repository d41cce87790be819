// WebView2.h includes <EventToken.h>; mingw-w64 ships that header as eventtoken.h, and file names are
// case-sensitive on the machines that cross-build.
#include <eventtoken.h>
