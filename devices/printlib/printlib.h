// The disc-printer library: prints a label bitmap on the disc in a robot's
// printer and tells a device's printer type.
//
// Devices
//   A device is named as the robot tree names it: a printer's name, "X:" for a
//   printer that the system also sees as a drive, or a writer's drive ("E:")
//   for a writer that prints labels itself. A device that printers.ini binds
//   to a CUPS queue prints there (printer_bindings.h); else a device of the
//   simulated world ($VELMORA_SIM) prints there (devices/sim/printing.h);
//   any other name is a CUPS queue of that name.
//
// On CUPS the label goes out at its true size: a PNG whose resolution puts
// its side over the 120 mm disc (a 1417-pixel label: 300 dpi), on a page of
// the disc's size, with the filters told not to scale it (label_image.h).
//
// Printing
//   ZR_Prns_Print returns at once: a session number (1 and up) when the print
//   was started, or a negative result. The print then runs on a library
//   thread, which reports through the callback:
//     ZR_PRN_MSG_PROGRESS (1000), value = percent done (0 to 100, rising);
//     ZR_PRN_MSG_END (1001), value = ZR_PRN_COMPLETED (400),
//       ZR_PRN_CANCELED (401) or ZR_PRN_PRINT_FAILED (2003).
//   Guarantees: every started session gets exactly one end message, also
//   when the disc is missing, the bitmap cannot be read, the device fails or
//   the printer never answers (after ZR_PRN_TIME_LIMIT_MS of the printer's
//   own time, scaled for a simulated printer, the print is given up and
//   ends canceled); no message of a session follows its end;
//   the callback is never called inside ZR_Prns_Print, and never for a
//   session before ZR_Prns_Print has returned its number. All callbacks come
//   from one library thread, one at a time, in the order the events
//   happened; a callback must return quickly and should hand its work to the
//   caller's own thread. Its return value is ignored (callers return 1).
//
// Calibration
//   At print time the library reads the print position values of the robot
//   that owns the device (read_calibration.h: "Left", "Top", "Blank Center"
//   and "Max Size" of the robot's "Printer1" key in the robot tree): the image
//   moves by Left and Top (0.1 mm, positive to the right and down) and only
//   the ring between Blank Center and Max Size (mm) is printed.
//
// Threads
//   Every function may be called from any thread. ZR_Prns_GetPrinterType may
//   wait for a CUPS scheduler (at most a few seconds): call it from a worker
//   thread, never the main thread. ZR_Prns_Print does not wait for any
//   device and takes no lock that a type query holds.
//
// Stopping
//   ZR_Prns_Cancel ends a running print canceled: its end message comes as
//   for any end, and the library's work for it stops at once (a label
//   picture being read, a printer being waited for; a CUPS job is canceled).
//   A print given up by the time limit stops the same way.
//
// At process exit the library stops: prints still running end without a
// callback, their work stopped as by ZR_Prns_Cancel.
#pragma once

// Messages of the print callback and their end values.
inline constexpr int ZR_PRN_MSG_PROGRESS = 1000;
inline constexpr int ZR_PRN_MSG_END = 1001;
inline constexpr int ZR_PRN_COMPLETED = 400;
inline constexpr int ZR_PRN_CANCELED = 401;
inline constexpr int ZR_PRN_PRINT_FAILED = 2003;  // the print could not be carried out

// Results of ZR_Prns_Print other than a session number.
inline constexpr int ZR_PRN_DEVICE_ERROR = -1;   // the device does not answer
inline constexpr int ZR_PRN_FILE_ERROR = -2;     // the bitmap file does not exist
inline constexpr int ZR_PRN_NOT_SUPPORTED = -3;  // the library cannot print on that device

// Printer types.
inline constexpr int ZR_PRN_TYPE_UNKNOWN = 0;  // not a device of this library
inline constexpr int ZR_PRN_TYPE_DRIVE = 1;    // prints once the disc shows in its drive
inline constexpr int ZR_PRN_TYPE_DIRECT = 4;   // prints right after the robot's load

// A print that has not ended after this long (unscaled ms) is given up.
inline constexpr int ZR_PRN_TIME_LIMIT_MS = 300000;

using ZR_PrnCallback = int (*)(void* context, int session, int message, int value);

// Starts printing `bitmap` (a BMP, PNG or JPEG file, UTF-16, zero-terminated)
// on the disc in `device` (UTF-16, zero-terminated) at `quality` (1 draft,
// 2 normal, 3 best; 0 the device's default). `context` is handed back to
// `callback` unchanged.
int ZR_Prns_Print(const char16_t* device, const char16_t* bitmap, int quality, void* context,
                  ZR_PrnCallback callback);

// Ends the print `session` canceled, when it still runs (see Stopping).
void ZR_Prns_Cancel(int session);

// The printer type of a device; ZR_PRN_TYPE_UNKNOWN for a device the library
// does not know (or a CUPS scheduler that does not answer).
int ZR_Prns_GetPrinterType(const char16_t* device);

// Why a session ended (for a log line): copies a short 8-bit text into
// `text` (cut to `size` - 1 bytes, always terminated) and returns its end
// value; 0 with an empty text while the session runs or when it is unknown.
// The texts of the last 256 ended sessions are kept.
int ZR_Prns_GetMessage(int session, char* text, int size);

// No callback with `context` is called once this returns (a callback already
// running for it is waited for, unless this is called from inside it). Call
// it before the context goes away; its prints go on without being reported.
void ZR_Prns_Forget(void* context);
