// The pictures of the suite's windows, one function per picture.
//
// Pictures come from the desktop's freedesktop icon theme (the user's own
// theme first, then Adwaita, which `./orvane setup` installs), looked for in
// the XDG data folders also where no desktop tells Qt where themes live;
// where a theme lacks a name, and for what no theme has (robot models, job
// states, the tray pictures of the queue manager and the robots manager), the
// suite's own SVGs built into this library stand in. No function ever returns
// an empty icon.
//
// Needs a QGuiApplication (pictures are drawn on demand).
#pragma once

#include <QIcon>
#include <QString>

namespace suite {
struct AppInfo;
}

namespace icons {

// Standard pictures: theme first, the suite's own drawing when the theme lacks
// the name.
QIcon disc();            // media-optical: a disc, the top of a compilation
QIcon opticalDrive();    // drive-optical: a writer
QIcon hardDisk();        // drive-harddisk
QIcon printer();         // printer: a disc printer
QIcon folder();          // folder
QIcon newFolder();       // folder-new
QIcon genericFile();     // text-x-generic: a file of no known type
QIcon executableFile();  // application-x-executable
QIcon parentFolder();    // go-up
QIcon moveUp();          // go-up: a track one place up
QIcon moveDown();        // go-down
QIcon moveToTop();       // go-top
QIcon moveToBottom();    // go-bottom
QIcon editEntry();       // document-edit
QIcon audioFile();       // audio-x-generic
QIcon listView();        // view-list: the compact list style
QIcon detailView();      // view-list-details: the report style
QIcon deleteEntry();     // edit-delete
QIcon exitProgram();     // application-exit: a program's "Exit"

// The picture of a file of MIME type `mimeType` (for example "image/png"):
// its theme icon, else its generic theme icon, else genericFile().
QIcon fileOfType(const QString& mimeType);

// Robots, by the model group that the robot's "Model" text names.
enum class RobotGroup { Other, VeskorAmbrel, PordelHollaby, TG71A, TG71C };
RobotGroup robotGroupOf(const QString& model);
QIcon robot(RobotGroup group, bool online);

// Jobs, by their state code (0 Waiting, 1 Processing, 2 Out of Discs,
// 3 Pending, 4 Finished, 5 Canceling, 6 Aborted), and the history entry.
enum class JobState { Waiting, Processing, OutOfDiscs, Pending, Finished, Canceling, Aborted };
QIcon jobState(JobState state);
QIcon jobStateOfCode(int code);  // a code outside 0..6 shows Waiting's picture
QIcon history();

// Tray pictures.
QIcon queueManagerTray();
QIcon robotsManagerTray();

// A program's own picture, by the icon name of its AppInfo: the theme's icon
// of that name first (an installed suite puts its pictures into the hicolor
// theme under these names, and a theme may draw its own), else the suite's
// drawing of the name.
QIcon application(const suite::AppInfo& app);
// The suite's drawing of a program (an SVG resource path), for installing it
// into an icon theme; empty for a name the suite draws nothing for.
QString applicationDrawing(const suite::AppInfo& app);
// The application's window icon and desktop file name become the program's
// (application() and its AppInfo's icon name), so that every window of the
// program matches its desktop entry. Called once a QGuiApplication exists.
void setProgramIdentity(const suite::AppInfo& app);

}  // namespace icons
