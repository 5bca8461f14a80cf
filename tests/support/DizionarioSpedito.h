#pragma once
// The shipped texts of one language (dictionary source; column 1 English,
// 2 Italian) as the only language of a test's dictionary: the absolute
// entries below entry 300, the page's section at entry 300 with its entries
// +1 up to `fineSezione` (excluded). Every other entry reads "-".
#include "support/FileProva.h"
#include "support/Supporto.h"

#include <QFile>
#include <QList>
#include <gtest/gtest.h>
#include <vector>

inline void CaricaDizionarioSpedito(const QString& cartella, const QByteArray& sezione, int fineSezione, int colonna)
{
    QFile f(QStringLiteral(SOURCE_DIR "/data/src/dictionary.tsv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<QByteArray> voci(400, QByteArray("-"));
    const int marcatore = 300;
    voci[marcatore] = sezione;
    for (const QByteArray& riga : f.readAll().split('\n')) {
        const QList<QByteArray> c = riga.split('\t');
        if (c.size() <= colonna)
            continue;
        bool ok = false;
        if (c[0].startsWith(sezione + "+")) {
            const int k = c[0].mid(sezione.size() + 1).toInt(&ok);
            if (ok && k > 0 && k < fineSezione)
                voci[static_cast<size_t>(marcatore + k)] = c[colonna];
        } else if (c[0].startsWith('#')) {
            const int n = c[0].mid(1).toInt(&ok);
            if (ok && n < marcatore)
                voci[static_cast<size_t>(n)] = c[colonna];
        }
    }
    QByteArray diz = "###\r\n#Lingua\r\n";
    for (const QByteArray& v : voci)
        diz += v + "\r\n";
    ASSERT_TRUE(ScriviFileProva(cartella + QStringLiteral("/diz.diz"), diz));
    CaricaLingue(cartella + QStringLiteral("/diz.diz"), cartella + QStringLiteral("/diz.con"));
}
