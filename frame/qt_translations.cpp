// Qt's own translations (see qt_translations.h).
#include "frame/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace frame {

bool UseQtTranslations() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return false;
  // One translator per application, owned by it and reloaded on each call.
  static const QString kName = QStringLiteral("qtOwnTexts");
  auto* translator = application->findChild<QTranslator*>(kName, Qt::FindDirectChildrenOnly);
  if (!translator) {
    translator = new QTranslator(application);
    translator->setObjectName(kName);
  }
  QCoreApplication::removeTranslator(translator);
  // "qt" is the catalogue that gathers the catalogues of Qt's modules.
  if (!translator->load(QLocale(), QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace frame
