// The box a windowed program shows for an error one of its handlers let
// escape (see suite/program_guard.h): the program goes on behind it.
#pragma once

#include <QString>

namespace frame {

// Opens the error box without waiting for it; nothing when the program was
// started hidden.
void showErrorBox(const QString& text);

}  // namespace frame
