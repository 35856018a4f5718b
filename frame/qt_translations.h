// Qt's own texts (the buttons of message boxes, the file dialogs, the menus
// of text fields) in the user's language: the translations Qt ships for the
// desktop's locale, installed into the running application.
#pragma once

namespace frame {

// Installs Qt's translations for the locale of QLocale() (the desktop's,
// from LANG and LC_MESSAGES, unless a default was set), replacing those an
// earlier call installed. False when Qt ships no translation of that
// language (Qt then speaks English). Needs a QCoreApplication.
bool UseQtTranslations();

}  // namespace frame
