#pragma once
// The files a calibration's restore lives in, and the notes of blocks that
// may be out of date.
//
// The file set, all beside the calibration log ("\Tune\") unless said:
//   RipTun.txt                       the record: one block per car, an end
//                                    line and a check value (RipristinoTaratura.cpp
//                                    writes and reads it strictly).
//   RipTun.txt.new                   the record's next text, renamed over it
//                                    once synced; whatever lies there is
//                                    removed as it is, never followed.
//   RipTun-kept-<serial>-<date>-<time>.txt
//                                    a car's block the fitter chose not to put
//                                    back (the calibration's state kept).
//   RipTun-unreadable-<date>-<time>.txt
//                                    a record refused at a start, kept aside
//                                    (never deleted, never written over).
//   RipTun-seen.txt                  the kept-aside files the fitter was told of.
//   RipTun-out-of-date.txt           the notes below, when the user's settings
//                                    cannot take them.
//   <settings>/restore-out-of-date.txt
//                                    the notes below, in the user's own settings
//                                    (they stay writable when the record's folder
//                                    is not).
//
// A block goes out of date when a session puts its car back (or keeps its
// calibration's state) but cannot drop the block from the record: offered by
// a later start as if it were current, Enter would write the car's old values
// over whatever the fitter changed since. Such a block is known as such in
// two ways, both checked at every start:
//   - in the record itself: its first line "[OLD]" instead of "[ECU]" (same
//     size, so the record is rewritten in its own place without new space;
//     the mark travels with the record wherever it is moved or copied);
//   - in a note: one line a block, its check value (of the block's bytes as
//     "[ECU]"), its car and the record it is about (the record's path with
//     its folder's links resolved). A note matches a block by its check
//     value and car alone, whichever record it names: a record moved,
//     renamed or copied keeps its notes. The path only decides which start
//     may drop a note: the notes are one per user and the records one per
//     base folder, so a start drops only its own record's notes (of blocks
//     that record no longer holds); a line of an earlier version names no
//     record, and no start drops it.
// A start that finds a noted block unmarked marks it in the record, so that
// the fact goes with the record from then on; when it cannot, it notes the
// block for its own record too, so that the other record's start cannot
// drop the only note of it.
//
// When whether a block is out of date cannot be known (the notes refused: a
// folder, a link or anything but a file in their place, a file the user may
// not read; the settings folder's name taken by a file; the settings folder
// or the notes not writable), the block is offered as one that may be.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// A block as the notes name it.
struct BloccoNota {
    QByteArray impronta;             // check value of the block's bytes (as "[ECU]")
    std::array<int32_t, 4> identita; // its car's production data
};

// The notes in the user's settings, and those beside the record.
QString PathNoteImpostazioni();
QString PathNoteAccanto();

// Whether a block is out of date as far as the notes tell.
enum class FreschezzaNote { Fresco, Superato, Ignota };
// Superato when a note names the block, whatever record the note is about;
// Ignota (and why, one line a file) when no note names it and the notes
// cannot be used.
FreschezzaNote FreschezzaDaNote(const BloccoNota& b, QString* perche);

// These blocks noted for this start's record: in the settings, or beside the
// record when the settings cannot take them. False and why when neither can.
bool AnnotaSuperati(const std::vector<BloccoNota>& blocchi, QString* errore);

// The notes of this start's record kept only for the blocks it still holds
// (`suDisco`); every other record's notes, and those naming none, stay.
void PotaNote(const std::vector<BloccoNota>& suDisco);
