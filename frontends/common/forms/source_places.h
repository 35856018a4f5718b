// The places box of a source browser (the data-disc and audio-CD windows).
#pragma once

#include <QString>

class QComboBox;

namespace frontends {

// The place a listed folder goes under: the current place when it holds the
// folder, else the innermost place of the box that holds it, which the box
// then shows; the current place when none does.
QString placeForFolder(QComboBox& places, const QString& current, const QString& folder);

}  // namespace frontends
