// Ulvic, the label renderer: renders one label design into the disc bitmap
// beside it, with its advanced copy, and ends. Windowless: it draws on the
// offscreen platform and needs no display, with its own font configuration
// (Ulvic.fonts.conf in the program folder) unless FONTCONFIG_FILE names one. Its exit status says
// whether the label was written (labels::RenderExit); a failure is also told on standard error.
#include <QGuiApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "labels/render/engine/debug_log.h"
#include "labels/render/engine/label_renderer.h"
#include "labels/render/engine/render_arguments.h"
#include "labels/render/ulvic/font_setup.h"
#include "platform/core/files.h"
#include "suite/program_guard.h"
#include "suite/program_start.h"

namespace {

int run(int argc, char** argv) {
  if (!suite::registryStoreOpens("Ulvic", "Ulvic.log")) return suite::kRegistryUnusableExit;
  const ulvic::RenderArguments arguments =
      ulvic::parseRenderArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (arguments.source.empty()) return labels::kRenderNoSource;

  qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::filesystem::path fonts = plat::programFolder() / "Ulvic.fonts.conf";
  if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE") && std::filesystem::exists(fonts) &&
      !ulvic::useOwnFontConfig(fonts)) {
    qputenv("FONTCONFIG_FILE", QByteArray::fromStdString(fonts.string()));
  }
  suite::GuardedApplication<QGuiApplication> application(argc, argv, "Ulvic", "Ulvic.log");
  QGuiApplication::setApplicationName("Ulvic");

  const std::filesystem::path logFile = ulvic::debugLogPath();
  ulvic::RenderRequest request;
  request.source = arguments.source;
  request.mergeData = arguments.mergeData;
  request.placeholders = arguments.placeholders;
  request.languageFile = plat::programFolder() / "Language.ini";
  request.log = [&logFile](const std::string& text) { ulvic::writeDebugLog(logFile, text); };
  const ulvic::RenderOutcome outcome = ulvic::renderLabelFile(request);
  if (outcome.exitCode != labels::kRenderOk) {
    std::fprintf(stderr, "Ulvic: %s\n", outcome.message.c_str());
  }
  return outcome.exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  return suite::guardedMain("Ulvic", "Ulvic.log", [&] { return run(argc, argv); });
}
