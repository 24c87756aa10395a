/*
 * Filters are saved and deleted through an IniFile on a temporary setup.ini, then checked both as
 * raw bytes and as ReadSavedFilters returns them. The tests seed the file with WriteBytes after
 * the IniFile exists, so reading has to work from the disk, not from a copy made at construction.
 */
#include "data/saved_filters.h"

#include <gtest/gtest.h>

#include "data/settings_file.h"
#include "support/test_files.h"

namespace {

class SavedFilters : public ::testing::Test {
protected:
    // The order matters: path is built from dir, and ini from path.
    TempDir dir;
    std::string path = dir.file("setup.ini");
    IniFile ini{path};

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const SavedFilter& f : ReadSavedFilters(ini)) found.push_back(f.name + "/" + f.text);
        return found;
    }
};

TEST_F(SavedFilters, KeptInTheirOrderInASectionOfTheirOwn) {
    WriteBytes(path, "[Optionen]\nfilepathmerken=1\n");
    SaveFilter(ini, {"Krimis", CollectionList::Filme, "krimi"});
    SaveFilter(ini, {"Rätsel & Co", CollectionList::Spiele, "rätsel"});
    SaveFilter(ini, {"Alt", CollectionList::Filme, "x"});
    SaveFilter(ini, {"krimis", CollectionList::Filme, "thriller"});  // the same name, any case: replaced in place
    EXPECT_EQ(ReadBytes(path),
              "[Optionen]\nfilepathmerken=1\n\n[Gespeicherte Filter]\n"
              "Name1=krimis\nListe1=Filme\nText1=thriller\n"
              "Name2=Rätsel & Co\nListe2=Spiele\nText2=rätsel\n"
              "Name3=Alt\nListe3=Filme\nText3=x\n");
    EXPECT_EQ(ReadSavedFilters(ini).at(1).list, CollectionList::Spiele);

    // Reading stops at the first missing number, so the two that remain must move up to 1 and 2 to
    // be found.
    DeleteSavedFilter(ini, "KRIMIS");
    EXPECT_EQ(names(), (std::vector<std::string>{"Rätsel & Co/rätsel", "Alt/x"}));
    DeleteSavedFilter(ini, "Rätsel & Co");
    DeleteSavedFilter(ini, "Alt");
    EXPECT_EQ(ReadBytes(path), "[Optionen]\nfilepathmerken=1\n\n") << "the last one takes its section along";
}

TEST_F(SavedFilters, AnEntryTheFileHoldsIncompleteIsLeftOut) {
    WriteBytes(path,
               "[Gespeicherte Filter]\nName1=A\nListe1=Filme\nText1=a\n"
               "Name2=B\nListe2=Verleih\nText2=b\n"  // no list the filter works on
               "Name3=C\nListe3=Spiele\n"            // no text
               "Name4=D\nListe4=spiele\nText4=d\n"
               "Name6=F\nListe6=Filme\nText6=f\n");  // after a gap: the numbering ends at 5
    // B and C are passed over without ending the list, and D counts although its list name is in
    // lower case.
    EXPECT_EQ(names(), (std::vector<std::string>{"A/a", "D/d"}));
}

}  // namespace
