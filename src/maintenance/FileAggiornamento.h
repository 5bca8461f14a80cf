#pragma once
// The files the firmware update keeps for a car, and their rules, in one
// place: their names, the marker of an update that did not end, the moves
// that keep a set aside, the careful reads, and the list of kept sets the
// fitter has not been told of yet.
//
// Every file here holds one car's data as they were read from it; none is a
// template, under any name (the writer adapts only the shipped templates).
//
//   "\bin\up.xar"   the configuration saved before the update (the backup)
//   "\bin\up.prd"   the ECU's production data before the update: "[COLL]"
//                   then the message 5 reply frame in upper-case hexadecimal
//   "\bin\up.run"   the marker: present from before the erase until an update
//                   ends well; one line, the configuration it writes back
//   "\bin\up-N.*"   a set kept aside (never overwritten, never removed)
//   "\bin\up.avv"   the kept sets not yet named to the fitter, one a line
//
// Each file is written whole or not at all (FileProtetti) and read only as
// the regular file at its own name: a link there is never followed, a pipe
// never waited on. A move keeps, at every step a power cut can stop it at,
// one name that holds the customer's settings and a record that names it
// (the marker, or the list of sets not yet named).
#include "core/FileProtetti.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// --- names ------------------------------------------------------------------
// "\bin\up.prd" and "\bin\up.run", beside PathBackupAggiornamento.
QString PathBackupProduzione();
QString PathAggiornamentoIncompiuto();
// "\bin\up.avv": the kept sets not named to the fitter yet.
QString PathImpostazioniDaDire();
// Two paths that name the same file.
bool StessoFile(const QString& a, const QString& b);

// --- production data --------------------------------------------------------
// Writes "up.prd" (or any production file) atomically.
ScritturaAtomica ScriviProduzione(const QString& path, const QByteArray& risposta);
bool ScriviBackupProduzione(const QString& path, const QByteArray& risposta);
// The whole message 5 reply frame of a production file (its bytes XOR to
// 0); empty when missing, not a regular file, or damaged.
QByteArray LeggiBackupProduzione(const QString& path);
// The data bytes of a reply frame (header and checksum off).
QByteArray DatiDiRisposta(const QByteArray& risposta);

// --- the marker -------------------------------------------------------------
// A marker file is there: an update did not end.
bool AggiornamentoIncompiuto();
// Something that is not a file lies at the marker's name (a folder, a link,
// a pipe, a device): an update may not have ended and nothing says what it
// was to write back. `cosa` (when given) gets what lies there.
bool MarcatoreNonFile(CosaAlNome* cosa = nullptr);
// An unfinished update whose backups belong to the ECU with this message 5
// reply (production data compared byte for byte with "up.prd").
bool AggiornamentoIncompiutoDi(const QByteArray& rispostaProduzione);
// The first line of a marker (the configuration it names); empty when the
// marker is not a regular file or names nothing.
QString PrimaRiga(const QString& path);
QString ConfigurazioneIncompiuta();
// The configuration an unfinished update was to write back, as the fitter
// is told to find it: the one its marker names, else the backup beside it.
QString ConfigurazioneDaNominare(const QString& marcatore);
// Writes the marker naming `configurazione`.
ScritturaAtomica ScriviMarcatore(const QString& configurazione);

// --- moves ------------------------------------------------------------------
// The update's backups moved aside, never overwritten: "up-1.xar",
// "up-1.prd", "up-1.run" (the first number at which nothing lies under any
// of the three names), each one that is there (something that is not a file
// at the marker's name stays, and the update's own marker is then refused
// there, naming it). The marker then names the configuration under its new
// name. Used for the backups of an unfinished update, and for the
// settings a finished change of version saved and did not write back. The
// backups move as a whole: when one of them cannot be moved, those already
// moved go back, so that the marker always names files that exist. Before
// the first step the configuration's new name is put on the list of sets
// not named yet, so that a cut at any later step leaves it named at the
// next start. True when nothing was left in the way; otherwise `perche`
// (when given) gets the lines that say which move failed ("from -> to")
// and, when some could not go back, where those files now are; the caller
// says what it was doing. `nuovi` (when given) gets, on success, the new
// names of the files that were moved.
bool BackupIncompiutiDaParte(QString* perche = nullptr, QStringList* nuovi = nullptr);
// How the backups are moved (QFile::rename when empty). Only a test puts a
// refusal (or a cut) here.
using RinominaFile = std::function<bool(const QString& da, const QString& a)>;
void ImpostaRinominaBackup(RinominaFile rinomina);

// --- kept sets not named yet ------------------------------------------------
// The kept configurations on the list that hold something (a regular file
// at the name), in the order they were kept.
QStringList ImpostazioniDaDire();
// Puts a kept configuration on the list (atomically). False when the list
// could not be written; `perche` then says why.
bool AggiungiDaDire(const QString& configurazione, QString* perche = nullptr);
// Takes off the list every configuration a message named: a line of
// `testo` equal to its native path. The list goes when it is empty.
void DimenticaDette(const QString& testo);
// Takes a configuration off the list (written back, or no longer there).
void DimenticaDaDire(const QString& configurazione);
