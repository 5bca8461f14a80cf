#include "core/TraduzioniQt.h"

#include "core/Lingue.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace {

std::unique_ptr<QTranslator> installata;
QString fileInstallato;
QString mancante;

void Rimuovi()
{
    if (installata) {
        QCoreApplication::removeTranslator(installata.get());
        installata.reset();
    }
    fileInstallato.clear();
}

} // namespace

QString CodiceQtLingua()
{
    const QString codice = Lingue.TestoSezione(MarcatoreTesti, TestiCodiceQt).trimmed();
    // A dictionary without the entry (or a language beyond the file) names
    // no code: Qt's texts stay as Qt carries them.
    if (codice.isEmpty() || codice == QLatin1String("-") || Lingue.CercaMarcatore(MarcatoreTesti) > Lingue.UboundVoci())
        return QString();
    return codice;
}

QString FileTraduzioniQt(const QString& codice)
{
    if (codice.isEmpty() || codice == QLatin1String("en"))
        return QString();
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        .filePath(QStringLiteral("qtbase_") + codice + QStringLiteral(".qm"));
}

bool ApplicaTraduzioniQt()
{
    const QString file = FileTraduzioniQt(CodiceQtLingua());
    if (file.isEmpty()) {
        Rimuovi();
        mancante.clear();
        return true;
    }
    if (installata && fileInstallato == file) {
        mancante.clear();
        return true;
    }
    auto nuova = std::make_unique<QTranslator>();
    // The language before goes in any case: English buttons under Italian
    // texts read better than another language's.
    Rimuovi();
    if (!nuova->load(file)) {
        mancante = file;
        qWarning("Qt's own texts stay in English: %s cannot be loaded (package %s)", qPrintable(file),
                 qPrintable(PacchettoTraduzioniQt));
        return false;
    }
    QCoreApplication::installTranslator(nuova.get());
    installata = std::move(nuova);
    fileInstallato = file;
    mancante.clear();
    return true;
}

QString TraduzioniQtMancanti() { return mancante; }
