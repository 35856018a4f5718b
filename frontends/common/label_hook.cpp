// A job-writing wizard's label hook (see label_hook.h).
#include "frontends/common/label_hook.h"

#include "frontends/common/job_wizard.h"

namespace frontends {
namespace {

std::vector<std::string> texts(const QStringList& list) {
  std::vector<std::string> out;
  for (const QString& text : list) out.push_back(text.toStdString());
  return out;
}

}  // namespace

using labeldialogs::LabelSource;

// The dialog source is built on host_, so host_ must stay declared before source_. The callbacks
// read the owner each time they are called, and so follow a change of robot without being set
// again.
LabelHook::LabelHook(JobWizard& owner, const std::filesystem::path& templateFolder,
                     labelprint::PrinterTypeProbe::TypeQuery typeQuery, QObject* parent)
    : QObject(parent),
      owner_(owner),
      host_(owner.frame()),
      probe_(std::move(typeQuery)),
      source_(host_, LabelSource::Mode::Plain, templateFolder) {
  host_.printers = [this] { return texts(owner_.autoloaderView().printers); };
  host_.writers = [this] { return static_cast<int>(owner_.autoloaderView().writers.size()); };
  host_.currentPrinterType = [this] { return probe_.printerType(); };
  // Every start goes the wizard's way (the robots manager, the designer).
  host_.starter = [this](const plat::ProgramStart& start, std::function<void(int)> onExit) {
    // The owner's starter is looked up at each call, so a replaced one takes effect here as well.
    return owner_.starter(start, std::move(onExit));
  };
  connect(&owner_, &wizard::WizardOwner::autoloaderChanged, this, &LabelHook::robotChanged);
  connect(&owner_, &wizard::WizardOwner::labelFileArrived, this,
          [this](const QString& path) { source_.designerDelivered(path.toStdString()); });
  connect(&owner_, &wizard::WizardOwner::labelDesignerEnded, this,
          [this] { source_.EnableButtons(true); });
  connect(&source_, &LabelSource::closed, this, &LabelHook::sourceClosed);
}

// A robot with printers, or another robot: the probe asks for its type.
void LabelHook::robotChanged() {
  const wizard::AutoloaderView& view = owner_.autoloaderView();
  std::vector<std::string> printers = texts(view.printers), writers = texts(view.writers);
  // The signal can arrive with the same devices as before; comparing both lists avoids arming the
  // probe again for nothing.
  if (printers == printers_ && writers == writers_) return;
  // The lists are stored before the test for no printers. Going from printer A to none and back to
  // A therefore counts as a change, and the probe is armed again.
  printers_ = std::move(printers);
  writers_ = std::move(writers);
  if (printers_.empty()) return;
  probe_.arm(printers_, writers_, view.type == u"Writer only");
}

void LabelHook::btnPrintClick() {
  const JobWizard::LabelMacros macros = owner_.labelMacros();
  source_.macroTexts.discType = macros.discType.toStdU16String();
  source_.macroTexts.discTitle = macros.discTitle.toStdU16String();
  source_.macroTexts.totalSize = macros.totalSize.toStdU16String();
}

void LabelHook::sourceClosed(LabelSource::Closed how) {
  // Closing the dialog any other way leaves the wizard's label, quality and texts as they were.
  if (how != LabelSource::Closed::Ok) return;
  QStringList fields;
  // A label that is not a template hands over an empty list, which clears the texts of an earlier
  // template in labelChosen.
  if (source_.isTemplate())
    for (const std::u16string& text : source_.fieldTexts())
      fields << QString::fromStdU16String(text);
  // The quality goes with printers that take it (type 1).
  const std::optional<int> quality =
      probe_.printerType() == 1 ? std::optional<int>(source_.printQuality()) : std::nullopt;
  owner_.labelChosen(QString::fromStdString(source_.labelSource().string()), quality, fields);
}

}  // namespace frontends
