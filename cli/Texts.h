/*
 * Holds the command line's own messages as constants: its usage and help, the parts of a question
 * and the words of kolvi verify. Many start or end with a space, as parts of a longer line with
 * names between them.
 */
#pragma once
// The command line's own words, beside the window's (cutter/Texts.h), which it prints for
// everything the window would show.

namespace kolvi::cli::texts {

// Five lines, one per form the command takes; kTryHelp points to the full text.
inline constexpr const char* kUsage =
    "Usage: kolvi split SOURCE --size SIZE [--to FOLDER] [--yes | --no-clobber]\n"
    "       kolvi merge FIRST.001 [--ext EXT] [--to FOLDER] [--delete] [--yes | --no-clobber]\n"
    "       kolvi verify FIRST.001\n"
    "       kolvi [FILE]\n"
    "       kolvi --help | --version\n";

// The exit statuses given here are 0, 1 and 2, with verify's own meaning for 0 and 1.
inline constexpr const char* kHelp =
    "Cuts a file into numbered pieces (NAME.001, NAME.002, ... and the record NAME.nf)\n"
    "and joins them back, byte for byte, as the window's split and merge pages do.\n"
    "\n"
    "  split SOURCE --size SIZE   cut SOURCE into pieces of SIZE: a number with the unit\n"
    "                             B, K or KB, M or MB (MB when none is given); at most\n"
    "                             999 pieces, each under 2 GiB\n"
    "      --to FOLDER            where the pieces go (default: SOURCE's folder)\n"
    "  merge FIRST.001            join the set of FIRST.001\n"
    "      --ext EXT              the restored file's extension (default: the record's)\n"
    "      --to FOLDER            where it goes (default: the pieces' folder)\n"
    "      --delete               delete each piece once the file safely holds it\n"
    "  verify FIRST.001           check the set against its SHA-256 manifest\n"
    "                             (NAME.sha256, which the split writes): every piece\n"
    "                             there, none more, each byte as listed\n"
    "\n"
    "  --yes                      answer every question Yes\n"
    "  --no-clobber               answer every question No\n"
    "Without either, questions are asked on the terminal; with no terminal they are\n"
    "answered No.\n"
    "\n"
    "  kolvi FILE                 open the window with FILE on the split page, or on the\n"
    "                             merge page when FILE is a first piece (.001)\n"
    "\n"
    "Exit status: 0 done (verify: every piece matches), 1 refused, stopped or failed\n"
    "(verify: a piece missing, unlisted or damaged, or no manifest), 2 wrong usage.\n"
    "Ctrl+C stops a split or a merge after the block it is copying.\n";

inline constexpr const char* kTryHelp = "Try 'kolvi --help'.\n";
inline constexpr const char* kPrefix = "kolvi: ";

inline constexpr const char* kNoTerminal =
    "no terminal to ask on: answered No (--yes or --no-clobber answers beforehand)";
// Follows a question; the capital N marks No, the answer kNoTerminal reports when there is no
// terminal.
inline constexpr const char* kYesNo = " [y/N] ";

// A run ended by Ctrl+C; the window shows nothing then, as its user stopped it.
inline constexpr const char* kSplitStopped = "切割已停止";
// The merge's counterpart of kSplitStopped, under the same rule.
inline constexpr const char* kMergeStopped = "合并已停止";

// kolvi verify: the first fault found, or that every piece matches.
inline constexpr const char* kNoManifest = "no manifest to check the set against: no file ";
// Ends in a colon and a space, so the reason follows it.
inline constexpr const char* kManifestDamaged = "the manifest cannot be trusted: ";
// Begins and ends with a space, so a name stands on each side.
inline constexpr const char* kNotThisSet = " is not this set's manifest: it does not list ";
inline constexpr const char* kPieceMissing = "piece missing: ";
// Stands between the missing piece's name and the manifest's name, after kPieceMissing.
inline constexpr const char* kListedIn = " is listed in ";
inline constexpr const char* kPieceUnlisted = "piece not listed: ";
// Like kListedIn, joins an unlisted piece's name to the manifest's name.
inline constexpr const char* kNotListedIn = " (a stale piece?) is not in ";
inline constexpr const char* kPieceDamaged = "piece damaged: ";
// Joins a damaged piece's name to the manifest's name.
inline constexpr const char* kDiffersFrom = " does not match its SHA-256 in ";
// Begins with a space, so a count goes before it.
inline constexpr const char* kVerified = " pieces match ";
// Has no place for a name, unlike the other verify texts.
inline constexpr const char* kVerifyStopped = "verify stopped";

}  // namespace kolvi::cli::texts
