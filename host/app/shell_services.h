// The shell services the editor calls directly (opener, clipboard text and
// HTML, window maximisation). They travel over the same channel as host
// commands but live in their own table, with the same argument checks.
#pragma once

#include "app/command_table.h"

namespace orlix {

// Declares and binds every shell service:
//   opener.openUrl {url}              worker
//   clipboard.readText {}             worker, result text
//   clipboard.writeText {text}        UI
//   clipboard.writeHtml {html, altText (optional)}  UI
//   window.toggleMaximize {}          UI, the calling window
CommandTable shell_services();

}  // namespace orlix
