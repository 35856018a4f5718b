// Saves the pages of the audio-CD wizard, its track list window (opened from
// the first step at the screen's top right corner; once with a disc that
// fits, once past 80 minutes) and the track editor as PNG pictures, for
// people to look at (run by hand, and by the screens test):
//
//   sorvik_screens <folder>
//
// The wizard runs in private folders on fake peers (a robot in the
// robot tree, a robots manager that answers at once); the tracks' lengths
// and tags are given here, so no audio files are needed.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "frame/forms/window_place.h"
#include "frontends/audio/sorvik/disc_compile_form.h"
#include "frontends/audio/sorvik/editing_form.h"
#include "frontends/audio/sorvik/main_form.h"
#include "frontends/audio/wizard/audio_cd_wizard.h"
#include "tests/screens/wizard_shots.h"

namespace fs = std::filesystem;
using namespace frontendtest;

namespace {

struct Song {
  const char* file;
  const char* artist;
  const char* title;
  int seconds;
};

const Song kSongs[] = {
    {"01 Morning Light.mp3", "The Harbour Lights", "Morning Light", 247},
    {"02 Café du Port.mp3", "The Harbour Lights", "Café du Port", 213},
    {"03 Northern Line.wma", "Mira Solberg", "Northern Line", 301},
    {"04 Crème brûlée.mp3", "The Harbour Lights", "Crème brûlée", 189},
    {"05 Field Recording.wav", "", "05 Field Recording", 422},
    {"06 Slow Tide.mp3", "Mira Solberg", "Slow Tide", 276},
};

std::map<QString, Song> songsByName() {
  std::map<QString, Song> by;
  for (const Song& s : kSongs) by[QString::fromUtf8(s.file)] = s;
  return by;
}

tracklist::Probed songProbe(const QString& path, const std::function<bool()>&) {
  static const std::map<QString, Song> songs = songsByName();
  tracklist::Probed p;
  const QString name = QFileInfo(path).fileName();
  int seconds = 239;
  QString artist = QStringLiteral("Long Player"), title = QFileInfo(path).completeBaseName();
  if (auto it = songs.find(name); it != songs.end()) {
    seconds = it->second.seconds;
    artist = QString::fromUtf8(it->second.artist);
    title = QString::fromUtf8(it->second.title);
  }
  p.accepted = true;
  p.track = {path, artist, title, seconds, static_cast<std::uint64_t>(seconds) * 44100};
  return p;
}

void writeFile(const fs::path& path, std::size_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'a');
}

}  // namespace

int main(int argc, char** argv) {
  screens::WizardHelper helper(argc, argv, "sorvik_screens");
  if (helper.failure()) return helper.failure();
  const fs::path& out = helper.out();
  const fs::path album = helper.root() / "home" / "Music" / "Harbour Sessions";
  QStringList paths;
  for (const Song& s : kSongs) {
    writeFile(album / s.file, 4'000'000 + 10'000 * static_cast<std::size_t>(s.seconds));
    paths << QString::fromStdString((album / s.file).string());
  }
  fs::create_directories(album / "Live");

  screens::Wizard<sorvik::AudioCdWizard, sorvik::TfrmMain> shot("Sorvik");
  sorvik::AudioCdWizard& owner = shot.owner;
  owner.prober = &songProbe;
  if (!shot.open(true, {560, 420})) return 1;
  sorvik::TfrmMain& form = *shot.form;
  bool ok = shot.saveAutoloader(out);

  // The first step moved to the screen's top right corner: the track list
  // opens over it, and its frame stays inside the screen.
  frame::placeWindow(&form, frame::Place::ScreenTopRight);
  sorvik::TfrmDiscCompile& list = *form.frmDiscCompile;
  list.resize(900, 660);
  owner.nextClicked();
  list.ListSourceFolder(QString::fromStdString(album.string()));
  owner.addFiles(paths);
  pumpUntil([&] { return !owner.adding(); });
  owner.setAlbumArtist(QStringLiteral("The Harbour Lights"));
  owner.setAlbumTitle(QStringLiteral("Harbour Sessions"));
  list.lvCD->selectionModel()->select(list.lvCD->model()->index(1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  pump(300);
  ok = screens::save(&list, out, "02-track-list.png") && ok;

  list.frmEditing->activate(list.selectedTracks());
  list.frmEditing->show();
  ok = screens::save(list.frmEditing.get(), out, "03-editor.png") && ok;
  list.frmEditing->hide();

  // Past 80 minutes with the pauses: the bar turns red and Next is off.
  QStringList longOnes;
  for (int i = 1; i <= 15; ++i) {
    const fs::path file = album / ("Long Take " + std::to_string(i) + ".mp3");
    writeFile(file, 1000);
    longOnes << QString::fromStdString(file.string());
  }
  owner.addFiles(longOnes);
  pumpUntil([&] { return !owner.adding(); });
  list.lvCD->scrollToBottom();
  pump(200);
  ok = screens::save(&list, out, "04-track-list-over-80-minutes.png") && ok;
  owner.deleteTracks([] {
    std::set<int> rows;
    for (int r = 6; r < 21; ++r) rows.insert(r);
    return rows;
  }());

  owner.trackListNext();
  owner.setCopies(20);
  pump(50);
  ok = screens::save(&form, out, "05-settings.png") && ok;

  owner.nextClicked();
  pump(50);
  ok = screens::save(&form, out, "06-confirm.png") && ok;
  return ok ? 0 : 1;
}
