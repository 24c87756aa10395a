/*
 * Settings are read from and written to a real setup.ini in a temporary folder, and the bytes on
 * disk are compared as well as the values read back. The content changes under one living IniFile,
 * by WriteBytes or by its own writes, and the next read must see it. Writes are held to two rules:
 * lines not concerned stay as they are, and a write that cannot be done whole leaves the file
 * untouched. The last test covers where the file is placed.
 */
#include "data/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "data/file_error.h"
#include "support/test_files.h"

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("setup.ini");
    IniFile ini{path};
};

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndFirstWriteCreatesIt) {
    EXPECT_FALSE(ini.ReadBool("Optionen", "filepathmerken", false));
    EXPECT_EQ(ini.ReadString("Datei", "letzteDatei", "vorgabe"), "vorgabe");
    ini.WriteBool("Optionen", "filepathmerken", false);
    ini.WriteBool("Datei", "letztedateiladen", false);
    EXPECT_EQ(ReadBytes(path), "[Optionen]\nfilepathmerken=0\n\n[Datei]\nletztedateiladen=0\n");
}

TEST_F(SettingsFileTest, BooleansAreReadAsIntegers) {
    struct Case {
        const char* value;
        bool expected;
    };
    // Any number other than 0 is true, even -1, and blanks around it do not matter; text that is
    // no whole number, such as 1x, ends up as the default false.
    const Case cases[] = {{"1", true},    {"2", true}, {"-1", true},  {"0", false},
                          {"yes", false}, {"", false}, {"1x", false}, {" 1 ", true}};
    for (const auto& c : cases) {
        WriteBytes(path, std::string("[Optionen]\nfilepathmerken=") + c.value + "\n");
        EXPECT_EQ(ini.ReadBool("Optionen", "filepathmerken", false), c.expected) << c.value;
    }
}

TEST_F(SettingsFileTest, NamesMatchWithoutCaseAndWindowsFilesRead) {
    // The literal breaks off after \xFC because the c that follows is a hex digit and would be
    // drawn into the escape. That single byte is expected back as a UTF-8 ü.
    WriteBytes(path,
               "[OPTIONEN]\r\nFilePathMerken=1\r\nopenfilepath=C:\\Filme\\B\xFC"
               "cher\\\r\n[datei]\r\nletzteDatei=a.tsl\r\n");
    EXPECT_TRUE(ini.ReadBool("Optionen", "filepathmerken", false));
    EXPECT_EQ(ini.ReadString("Optionen", "OpenFilePath", ""), "C:\\Filme\\Bücher\\");
    EXPECT_EQ(ini.ReadString("Datei", "letzteDatei", ""), "a.tsl");
    EXPECT_EQ(ini.ReadString("Datei", "filepathmerken", "nein"), "nein");  // other section

    ini.WriteString("optionen", "openfilepath", "/home/anna/Filme/");
    ini.WriteBool("Datei", "letztedateiladen", true);
    EXPECT_EQ(ini.ReadString("Optionen", "openfilepath", ""), "/home/anna/Filme/");
    EXPECT_TRUE(ini.ReadBool("Optionen", "filepathmerken", false));
    EXPECT_TRUE(ini.ReadBool("DATEI", "LETZTEDATEILADEN", false));
    EXPECT_EQ(ini.ReadString("Datei", "letzteDatei", ""), "a.tsl");
}

TEST_F(SettingsFileTest, WritingKeepsTheBytesOfEveryLineItDoesNotChange) {
    // The last line has no line break, so the write must end it first, then add a blank line and
    // the section, all with the CRLF the file already uses.
    const std::string windows = "; Kommentar\r\n[Optionen]\r\nfilepathmerken=1\r\n\r\n[Datei]\r\nletzteDatei=a.tsl";
    WriteBytes(path, windows);
    ini.WriteStrings("Fenster", {{"breite", "1000"}, {"hoehe", "700"}});
    EXPECT_EQ(ReadBytes(path), windows + "\r\n\r\n[Fenster]\r\nbreite=1000\r\nhoehe=700\r\n");
    // hoehe changes where it stands, links is new and goes below the last key, and the heading
    // keeps its spelling although the name passed is in lower case.
    ini.WriteStrings("fenster", {{"hoehe", "-5"}, {"links", "+3"}});
    EXPECT_EQ(ReadBytes(path), windows + "\r\n\r\n[Fenster]\r\nbreite=1000\r\nhoehe=-5\r\nlinks=+3\r\n");
    EXPECT_EQ(ini.ReadInteger("Fenster", "breite"), 1000);
    EXPECT_EQ(ini.ReadInteger("Fenster", "hoehe"), -5);
    EXPECT_EQ(ini.ReadInteger("Fenster", "links"), 3);
    EXPECT_EQ(ini.ReadInteger("Fenster", "oben"), std::nullopt);
    EXPECT_EQ(ini.ReadInteger("Datei", "letzteDatei"), std::nullopt);

    // breite has a valid value here and still stays 1000: one refused value holds back the others
    // passed with it.
    ini.WriteStrings("Fenster", {{"breite", "1"}, {"oben", "zwei\nZeilen"}});
    EXPECT_EQ(ini.ReadInteger("Fenster", "breite"), 1000) << "a value with a line break stops the whole write";
}

// A section written whole replaces its keys in place, keeps the lines around it byte
// for byte and, emptied, leaves the file; the sections a reader asks for read the same.
TEST_F(SettingsFileTest, AReplacedSectionChangesOnlyItsOwnLines) {
    const std::string before = "[Optionen]\r\nfilepathmerken=1\r\n\r\n";
    const std::string after = "[Datei]\r\nletzteDatei=a.tsl\r\n";
    WriteBytes(path, before + "[Liste]\r\n; alt\r\neins=1\r\nzwei=2\r\n\r\n" + after);
    // The comment inside the section goes with the old keys, the new ones keep the order passed,
    // and the blank line before [Datei] stays.
    ini.ReplaceSection("liste", {{"b", "2"}, {"a", "1"}});
    EXPECT_EQ(ReadBytes(path), before + "[Liste]\r\nb=2\r\na=1\r\n\r\n" + after);
    EXPECT_EQ(ini.ReadString("Liste", "eins", "weg"), "weg");
    EXPECT_EQ(ini.ReadString("Datei", "letzteDatei", ""), "a.tsl");
    EXPECT_TRUE(ini.ReadBool("Optionen", "filepathmerken", false));

    // Heading and keys go but the blank line after them stays, so two blank lines now stand in a
    // row.
    ini.ReplaceSection("Liste", {});
    EXPECT_EQ(ReadBytes(path), before + "\r\n" + after);
    ini.ReplaceSection("Liste", {});
    EXPECT_EQ(ReadBytes(path), before + "\r\n" + after) << "no section, nothing to take away";
    ini.ReplaceSection("Neu", {{"x", "1"}, {"y", "2"}});
    EXPECT_EQ(ReadBytes(path), before + "\r\n" + after + "\r\n[Neu]\r\nx=1\r\ny=2\r\n");
    ini.ReplaceSection("Neu", {{"x", "zwei\nZeilen"}});
    EXPECT_EQ(ini.ReadString("Neu", "y", ""), "2") << "a value with a line break stops the whole write";
}

TEST_F(SettingsFileTest, TextsAreReadUpTo2047Characters) {
    ini.WriteString("Datei", "letzteDatei", std::string(100000, 'p'));
    EXPECT_EQ(ini.ReadString("Datei", "letzteDatei", ""), std::string(2047, 'p'));
    std::string umlauts;
    for (int i = 0; i < 3000; ++i) umlauts += "ä";
    // The limit counts characters, not bytes: each ä takes two bytes in UTF-8, so 2047 of them are
    // 4094 of the 6000 bytes passed.
    ini.WriteString("Datei", "letzteDatei", umlauts);
    EXPECT_EQ(ini.ReadString("Datei", "letzteDatei", ""), umlauts.substr(0, 2 * 2047));
}

TEST_F(SettingsFileTest, RefusedWriteNamesTheSettingsFile) {
    ini.WriteBool("Optionen", "filepathmerken", true);
    const std::string before = ReadBytes(path);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    // Root would pass over the folder's permissions, so the write runs in a child process without
    // privileges, which also takes the error exit in place of the test.
    const ChildResult result =
        FileErrorInChild({.unprivileged = true}, [&] { IniFile(path).WriteBool("Optionen", "filepathmerken", false); });
    ::chmod(dir.path().c_str(), 0777);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(SettingsFileTest, AValueWithALineBreakIsNotWrittenAndTheFileStaysWhole) {
    ini.WriteString("Datei", "letzteDatei", "/daten/alt.tsl");
    ini.WriteBool("Optionen", "filepathmerken", true);
    const std::string before = ReadBytes(path);
    // Written as it is, the first value would bring in a second [Optionen] section with
    // filepathmerken=0; a lone CR counts as a line break too.
    for (const char* value :
         {"/daten/neu\n[Optionen]\nfilepathmerken=0\n.tsl", "/daten/a\rb.tsl", "/daten/a\r\nb.tsl"}) {
        ini.WriteString("Datei", "letzteDatei", value);
        EXPECT_EQ(ReadBytes(path), before);
    }
    EXPECT_EQ(ini.ReadString("Datei", "letzteDatei", ""), "/daten/alt.tsl");
    EXPECT_TRUE(ini.ReadBool("Optionen", "filepathmerken", false));
}

TEST_F(SettingsFileTest, APipeInPlaceOfTheFileReadsAsDefaultsWithoutWaiting) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    // Opening a pipe for reading can block until a writer comes, so the reads run in a child with
    // a ten second limit, and 0 means both gave their defaults.
    const ChildResult result = RunInChild({.maxSeconds = 10}, [&](std::string&) {
        return ini.ReadBool("Datei", "letztedateiladen", true) && ini.ReadString("Datei", "letzteDatei", "") == "" ? 0
                                                                                                                   : 1;
    });
    EXPECT_EQ(result.exitCode, 0) << "waited for the pipe or read something from it";
}

TEST(SettingsLocation, BesideTheProgramOrInTheUserConfigFolder) {
    TempDir programDir;
    EXPECT_EQ(SettingsFilePath(programDir.path()), programDir.path() + "/setup.ini");

    TempDir config;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    EXPECT_EQ(SettingsFilePath("/nicht/vorhanden"), config.path() + "/tessarin/setup.ini");
    // An installed program writes nothing beside itself, even where it could (as root).
    const std::string binDir = programDir.path() + "/bin";
    ASSERT_EQ(::mkdir(binDir.c_str(), 0755), 0);
    EXPECT_EQ(SettingsFilePath(binDir), config.path() + "/tessarin/setup.ini");
    ::unsetenv("XDG_CONFIG_HOME");
    // Nothing has been written here, so SettingsFilePath itself must have created the folder.
    struct stat st {};
    EXPECT_EQ(::stat((config.path() + "/tessarin").c_str(), &st), 0);
}

}  // namespace
