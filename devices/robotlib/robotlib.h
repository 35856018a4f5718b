// The robot library: the calls the robots manager and the robot service
// window make to find, identify and drive disc robots. Every call returns an
// integer result; texts are 8-bit, zero-terminated and written into the
// caller's buffer only up to the size it gives.
//
// The library drives the robots of the simulated world ($VELMORA_SIM): moves
// are real moves of discs between bins, writers, printers and the reject
// place, taking the world's move durations (scaled by the time scale), and
// the faults set in the world (a result code for the next call, a library that
// fails to start, a robot that is not ready, EEPROM failures) come back as the
// results a real robot would give.
//
// The library keeps one state per process and is meant to be called from one
// thread; calls are serialised internally all the same.
#pragma once

#include <cstdint>

// Move and command results (RobotResultCode).
inline constexpr int ZR_OK = 0;
inline constexpr int ZR_OK_DONE = 400;
inline constexpr int ZR_TRAY_LOCKED = 420;
inline constexpr int ZR_NO_DISC = 423;
inline constexpr int ZR_HAS_DISC = 426;
inline constexpr int ZR_NO_DISC_LOAD = 430;
// Other results of this library.
inline constexpr int ZR_NOT_STARTED = 500;      // a call before ZR_Robots_Init
inline constexpr int ZR_INIT_FAILED = 501;      // the library could not start
inline constexpr int ZR_NO_ROBOT = 502;         // no robot, drive or printer of that name
inline constexpr int ZR_EEPROM_FAILED = 503;    // the robot's memory cannot be read or written
inline constexpr int ZR_BAD_ARGUMENT = 504;     // a buffer or value the call cannot use
inline constexpr int ZR_ROBOT_NOT_READY = 505;  // the robot does not answer
inline constexpr int ZR_BIN_FULL = 506;         // the output bin holds its capacity
inline constexpr int ZR_PLACE_FULL = 507;       // the target place cannot take the disc
inline constexpr int ZR_MOVE_FAILED = 508;      // the world could not carry out the move

inline constexpr int ZR_MAX_ROBOTS = 26;
inline constexpr int ZR_EEPROM_SIZE = 128;

// I/O-control codes.
inline constexpr int ZR_IOCTL_DEVICE_TEXT = 4096;
inline constexpr int ZR_IOCTL_COMMAND = 12288;
inline constexpr int ZR_IOCTL_SERVICE = 81000;
inline constexpr int ZR_IOCTL_START = 80000;
inline constexpr int ZR_IOCTL_PRINT_STATUS = 83000;

// Bins of a robot: ZR_Robots_EnumBins fills this 648-byte record.
struct ZR_BinRecord {
  std::int32_t nDefault;
  std::int32_t nCount;
  char szNames[10][64];
};
static_assert(sizeof(ZR_BinRecord) == 648, "bin record keeps its size");

// Start and discovery.
int ZR_Robots_IoControl(int robot, int code, const char* command, int length, char* reply,
                        int replySize);
int ZR_Robots_Init(void* window);
int ZR_Robots_AddLogFile(const char* text);
int ZR_Robots_GetSDKVersion(char* version, int size);
int ZR_Robots_Connect(int* count, int ids[ZR_MAX_ROBOTS], int types[ZR_MAX_ROBOTS],
                      unsigned char ready[ZR_MAX_ROBOTS]);
int ZR_Robots_ReadEEPROM(int robot, unsigned char* data, int size);
int ZR_Robots_WriteEEPROM(int robot, int offset, const unsigned char* data, int length);
int ZR_Robots_Active(int robot, char* first, char* second, int size);
int ZR_Robots_GetRobotInfo(int robot, char* model, char* info, int size);
int ZR_Robots_EnumDrives(int robot, int* count, char letters[ZR_MAX_ROBOTS]);
int ZR_Robots_GetDriveName(char letter, char* name, int size);
int ZR_Robots_EnumPrinters(int robot, int* count, int indexes[ZR_MAX_ROBOTS]);
int ZR_Robots_GetPrinterName(int index, char* name, int size);
int ZR_Robots_EnumBins(int robot, int which, ZR_BinRecord* record);

// Moves. `mode`: 1 from the default input bin, 2 out to the output bin (or,
// for a printer load, from the writer whose letter is `bin`), 3 from a named
// source, 4 to the reject place.
int ZR_Robots_LoadDrive(char letter, int bin, int mode, int flags);
int ZR_Robots_UnloadDrive(char letter, int bin, int mode, int flags);
int ZR_Robots_LoadPrinter(const char* printer, int bin, int mode, int flags);
int ZR_Robots_UnloadPrinter(const char* printer, int bin, int mode, int flags);
int ZR_Robots_GetMessage(int robot, char* message, int size);

// End.
int ZR_Robots_Park(int robot);
int ZR_Robots_Close();
