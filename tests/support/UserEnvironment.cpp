#include "UserEnvironment.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char **environ;

namespace zt::testing {

void IgnoreUserEnvironment() {
    // All of them rather than libpq's list of one version: a newer libpq reads more, and PostgreSQL's own
    // programs (initdb, postgres) read PGDATA and the like.
    std::vector<std::string> names;
    for (char **entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with("PG")) names.emplace_back(text.substr(0, text.find('=')));
    }
    for (const std::string &name : names) ::unsetenv(name.c_str());
    // libpq takes the home folder from the password database, not from HOME, so only these keep it off
    // the user's password file, service file, client certificate and root certificate (whose mere
    // presence turns sslmode=require into a check of the server's certificate).
    for (const char *name : {"PGPASSFILE", "PGSERVICEFILE", "PGSSLCERT", "PGSSLROOTCERT"})
        ::setenv(name, kNoUserFile, 1);
    // The hot keys and the activity library stand down in a Wayland session; the X11 tests run on Xvfb.
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("XDG_SESSION_TYPE");
    // A desktop's scaling, style, theme and input method would change what the widget tests measure and
    // where their keys go.
    for (const char *name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI",
                             "QT_DEVICE_PIXEL_RATIO", "QT_FONT_DPI", "QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME",
                             "QT_IM_MODULE"})
        ::unsetenv(name);
}

}  // namespace zt::testing
