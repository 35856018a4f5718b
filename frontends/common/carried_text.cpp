// Characters a job file line cannot carry; see carried_text.h.
#include "frontends/common/carried_text.h"

namespace frontends {

bool jobFileCanCarryPath(const QString& path) {
  for (QChar c : path) {
    if (c.unicode() < 0x20 || c == u'\x7f' || c == u'<' || c == u'|') return false;
  }
  return true;
}

bool jobFileCanCarryName(const QString& name) {
  return jobFileCanCarryPath(name) && !name.contains(u'/') && !name.contains(u'\\') &&
         name != u"." && name != u"..";
}

}  // namespace frontends
