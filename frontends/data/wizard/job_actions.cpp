// The data-disc job and its projects: the compilation's DATA lines and file
// system into the job, and a project's read back into the compilation.
#include "frontends/data/wizard/data_disc_wizard.h"

namespace pellara {

namespace cp = compilation;

std::optional<std::vector<jobfile::Line>> DataDiscWizard::jobLines(
    const frontends::JobSettings& job, QString* error) const {
  return cp::dataJobLines(job, session_.compilation(), error);
}

frontends::ProjectRead DataDiscWizard::readProject(const std::filesystem::path& path,
                                                   const QStringList& online,
                                                   frontends::JobSettings& read) {
  cp::DataProjectRead result = cp::readDataProject(path, online, read, session_.compilation());
  projectRefused_ = std::move(result.refused);
  return result;
}

// The project's settings are the wizard's now: the disc title is the
// compilation's, a disc type the robot does not take becomes "DVD".
void DataDiscWizard::adoptProject() {
  session_.compilation().setDiscTitle(settings().discTitle);
  if (!discTypes_.contains(settings().discType)) settingsToSet().discType = QStringLiteral("DVD");
  session_.setDiscType(discTypeIndex(), settings().discType);
  session_.showDisc();
}

void DataDiscWizard::projectRead(const frontends::ProjectRead& /*read*/, bool /*applied*/) {
  if (!projectRefused_.empty()) refusalNotice(projectRefused_);
  projectRefused_.clear();
}

}  // namespace pellara
