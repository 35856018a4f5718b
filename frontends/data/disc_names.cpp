// Name fitting and clash renumbering; see disc_names.h.
#include "frontends/data/disc_names.h"

#include <QStringList>

namespace compilation {
namespace {

// Works out the name an entry gets on the disc, paired with the capitals key made from that final
// name. fitFileSystemName shortens through fitLength, and renameOnClash writes a number over the
// end of the base. Both keep no state and return nothing when no name can be formed.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Shortens a name longer than `limit` to its start, "~1." and the extension.
std::optional<DiscName> fitLength(const QString& name, const QString& extension, int limit,
                                  int extensionLimit, int longExtensionLimit, bool upper) {
  if (extension.size() > extensionLimit) return std::nullopt;
  QString fitted = name;
  if (name.size() > limit) {
    if (extension.size() > longExtensionLimit) return std::nullopt;
    // The 3 is the length of "~1.": with limit 31 and extension "TXT", 25 characters of the start
    // remain, and 25 + 3 + 3 = 31. An extension of 28 leaves 0 for the start; one more would make
    // the count negative, and left() would return the whole name.
    fitted = name.left(limit - 3 - extension.size()) + QStringLiteral("~1.") + extension;
  }
  if (upper) fitted = capitals(fitted);
  return DiscName{fitted, capitals(fitted)};
}

}  // namespace

std::optional<DiscName> fitFileSystemName(const QString& name, FileSystem fileSystem) {
  const QString extension = extensionOf(name);
  switch (fileSystem) {
    case FileSystem::Iso9660:
      return fitLength(name, extension, 31, 29, 28, true);
    case FileSystem::Joliet:
      return fitLength(name, extension, 64, 64, 61, false);
    case FileSystem::Udf:
      break;
  }
  return DiscName{name, capitals(name)};
}

std::optional<DiscName> renameOnClash(const QString& name, int number) {
  const QStringList tokens = name.split(u'.', Qt::SkipEmptyParts);
  if (tokens.isEmpty()) return std::nullopt;
  const QString extension = tokens.size() >= 2 ? tokens.last() : QString();
  QString base = tokens.size() >= 2 ? tokens.mid(0, tokens.size() - 1).join(u'.') : tokens.first();
  if (!name.contains(u"__") && !isDigit(base.back())) return std::nullopt;

  qsizetype digitsStart = base.size();
  while (digitsStart > 0 && isDigit(base[digitsStart - 1])) --digitsStart;
  // "LONGNA~1" takes this form, so the tilde is written anew with the number and moves left as it
  // grows: 10 gives "LONGN~10".
  const bool tildeForm = digitsStart == 0 || base[digitsStart - 1] == u'~';

  const QString numberText = tildeForm ? u'~' + QString::number(number) : QString::number(number);
  if (base.size() < numberText.size()) {
    // There is no room to overwrite, so the name grows: "9" and 10 give "9~10".
    base += numberText;
  } else {
    base = base.left(base.size() - numberText.size()) + numberText;
  }
  const QString renamed = extension.isEmpty() ? base : base + u'.' + extension;
  return DiscName{renamed, capitals(renamed)};
}

}  // namespace compilation
