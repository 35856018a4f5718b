// A log view that keeps its newest line in sight: while the view shows its
// end (and while it is hidden) every new line scrolls it along, also after
// the window was hidden and shown again; a user who scrolled back keeps the
// place until he scrolls to the end again.
#pragma once

class QPlainTextEdit;

namespace frame {

// Gives `log` that behaviour (for the life of the view).
void keepNewestLineVisible(QPlainTextEdit* log);

}  // namespace frame
