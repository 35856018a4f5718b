// Sorvik, the audio-CD program: the wizard's owner and its window, started
// as every single-instance front end starts (files given as arguments, also
// by a second start, become tracks).
#include "frame/wizard/forms/front_end_main.h"
#include "frontends/audio/sorvik/main_form.h"
#include "frontends/audio/wizard/audio_cd_wizard.h"

int main(int argc, char** argv) {
  return wizard::runFrontEnd<sorvik::AudioCdWizard, sorvik::TfrmMain>(argc, argv, "Sorvik",
                                                                      "BurnAudio.log", true);
}
