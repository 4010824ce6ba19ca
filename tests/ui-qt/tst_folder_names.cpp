// The chosen-folder text and the path containment behind Lock's refusals.
#include "FolderNames.h"

#include <QTest>

using bolthold::BaseName;
using bolthold::FromPath;
using bolthold::IsSameOrInside;
using bolthold::ToPath;

// Data-driven Qt tests: each slot ending in _data fills a table whose rows are named by newRow,
// and the slot of the same name without _data then runs once per row, taking each column by the
// name given to addColumn.
class FolderNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void baseName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain name") << "/home/ann/Photos"
                                    << "Photos";
        QTest::newRow("name with an extension") << "/home/ann/Photos.old"
                                                << "Photos";
        QTest::newRow("only the last dot goes") << "/data/a.b.c"
                                                << "a.b";
        // Only the last dot and what follows it are cut, even when that dot is the first
        // character, so ".hidden" gives an empty name and "..x" gives ".".
        QTest::newRow("name whose only dot comes first") << "/home/ann/.hidden"
                                                         << "";
        QTest::newRow("leading dot and another") << "/home/ann/.config.d"
                                                 << ".config";
        QTest::newRow("two leading dots") << "/data/..x"
                                          << ".";
        QTest::newRow("trailing dot") << "/data/name."
                                      << "name";
        // A trailing separator is dropped before the last name is taken: "/data/Photos.old/" gives
        // "Photos.old", then "Photos".
        QTest::newRow("trailing separator") << "/data/Photos.old/"
                                            << "Photos";
        QTest::newRow("root") << "/"
                              << "";
#ifdef _WIN32
        // On Windows a drive root, with or without a backslash, has no name.
        QTest::newRow("Windows drive root") << "C:\\"
                                            << "";
        QTest::newRow("bare Windows drive") << "c:"
                                            << "";
        QTest::newRow("Windows folder") << "C:\\Users\\ann\\Tax.2023"
                                        << "Tax";
#else
        // Backslashes and colons are ordinary characters in names here.
        QTest::newRow("backslash in a name") << "/data/a\\b.txt"
                                             << "a\\b";
        // Elsewhere a colon is an ordinary character, so "c:" is a name with no dot and stays
        // whole.
        QTest::newRow("colon name") << "/data/c:"
                                    << "c:";
#endif
        QTest::newRow("dot in a parent only") << "/srv/site.d/images"
                                              << "images";
        QTest::newRow("unicode") << "/data/Fotos Ürlaub.2024"
                                 << "Fotos Ürlaub";
        QTest::newRow("empty") << ""
                               << "";
    }
    void baseName()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // QFETCH names must match the column names in baseName_data, or the fetch fails at run
        // time.
        QCOMPARE(BaseName(path), expected);
    }

    void sameOrInside_data()
    {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("outer");
        QTest::addColumn<bool>("expected");
        QTest::newRow("same") << "/a/b"
                              << "/a/b" << true;
        QTest::newRow("child") << "/a/b/c"
                               << "/a/b" << true;
        QTest::newRow("grandchild") << "/a/b/c/d"
                                    << "/a/b" << true;
        QTest::newRow("parent") << "/a"
                                << "/a/b" << false;
        // Containment goes by whole path components, so a name that only shares characters, as
        // "bc" with "b", is not inside.
        QTest::newRow("shared prefix is no parent") << "/a/bc"
                                                    << "/a/b" << false;
        QTest::newRow("sibling") << "/a/c"
                                 << "/a/b" << false;
        // The root contains every absolute path, and a trailing separator on the outer path does
        // not change the result.
        QTest::newRow("everything is inside the root") << "/x/y"
                                                       << "/" << true;
        QTest::newRow("trailing separator") << "/a/b/c"
                                            << "/a/b/" << true;
        // ".." is resolved on the text alone, without the disk: "/a/b/../c" becomes "/a/c", which
        // is not inside "/a/b".
        QTest::newRow("dot-dot resolved lexically") << "/a/b/../c"
                                                    << "/a/b" << false;
#ifdef _WIN32
        QTest::newRow("letter case does not count") << "C:/a/B"
                                                    << "c:/A/b" << true;
#else
        QTest::newRow("letter case counts") << "/a/B"
                                            << "/a/b" << false;
#endif
        // An empty path on either side is never counted as the same or inside.
        QTest::newRow("empty inner") << ""
                                     << "/a" << false;
        QTest::newRow("empty outer") << "/a"
                                     << "" << false;
    }
    void sameOrInside()
    {
        QFETCH(QString, inner);
        QFETCH(QString, outer);
        QFETCH(bool, expected);
        QCOMPARE(IsSameOrInside(inner, outer), expected);
    }

    void pathsRoundTrip_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("ascii") << "/tmp/plain";
        QTest::newRow("unicode") << "/tmp/Fotos – Ürlaub 写真";
        QTest::newRow("spaces and braces") << "/tmp/.{21EC2020-3AEA-1069-A2DD-08002B30309D}";
    }
    void pathsRoundTrip()
    {
        QFETCH(QString, path);
        QCOMPARE(FromPath(ToPath(path)), path);
        // The last component must keep its UTF-8 byte length through the conversion; "写真", for
        // example, takes three bytes per character in both.
        QCOMPARE(ToPath(path).filename().u8string().size(), path.section('/', -1).toUtf8().size());
    }
};

// No GUI application is needed, since only path and name functions run; the moc include supplies
// the Q_OBJECT code for this class.
QTEST_GUILESS_MAIN(FolderNamesTest)
#include "tst_folder_names.moc"
