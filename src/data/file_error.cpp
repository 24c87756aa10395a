/*
 * Turns errno values and file modes into German reasons and throws them as FileError. The reason
 * comes first, as a phrase without a full stop, and ThrowFileError sets it into the sentence that
 * names the file and the action. ThrowFileErrno is the short way for callers that hold only an
 * errno value.
 */
#include "file_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

std::string GermanErrorReason(int errorNumber) {
    switch (errorNumber) {
        case ENOENT:
            return "Datei oder Ordner nicht gefunden";
        case EACCES:
        case EPERM:
            return "Zugriff verweigert";
        case ENOSPC:
            return "Kein Speicherplatz mehr auf dem Datenträger";
        case EDQUOT:
            return "Speicherkontingent überschritten";
        case EFBIG:
            return "Die Datei ist zu groß";
        case EROFS:
            return "Der Datenträger ist schreibgeschützt";
        case EISDIR:
            return "Das ist ein Ordner, keine Datei";
        case ENOTDIR:
            return "Ein Teil des Pfades ist kein Ordner";
        case ENAMETOOLONG:
            return "Der Dateiname ist zu lang";
        case EIO:
            return "Ein-/Ausgabefehler des Datenträgers";
        case EMFILE:
        case ENFILE:
            return "Zu viele offene Dateien";
        case EBUSY:
            return "Die Datei wird gerade benutzt";
        case ELOOP:
            return "Zu viele symbolische Verknüpfungen";
        case ENXIO:
        case ENODEV:
            return "Das Gerät ist nicht verfügbar";
        default:
            // An errno value without a text above keeps its number beside strerror's wording, so
            // the report stays traceable.
            return std::string("Systemfehler ") + std::to_string(errorNumber) + " (" + std::strerror(errorNumber) + ")";
    }
}

std::string NotAFileReason(mode_t mode) {
    // A folder gets the same words whether its mode gives it away or a failed call reports EISDIR.
    if (S_ISDIR(mode)) return GermanErrorReason(EISDIR);
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "Das ist keine gewöhnliche Datei, sondern ein Gerät";
    return "Das ist keine gewöhnliche Datei";
}

void ThrowFileError(FileAction action, const std::string& path, const std::string& reason) {
    const char* verb = "";
    switch (action) {
        case FileAction::Open:
            verb = "geöffnet";
            break;
        case FileAction::Read:
            verb = "gelesen";
            break;
        case FileAction::Create:
            verb = "erstellt";
            break;
        case FileAction::Write:
            verb = "geschrieben";
            break;
        case FileAction::Import:
            verb = "importiert";
            break;
    }
    // The sentence adds the full stop itself. The reason also travels alone in the FileError, so
    // it must make sense without the words around it.
    throw FileError("Die Datei \"" + path + "\" kann nicht " + verb + " werden: " + reason + ".", path, reason);
}

void ThrowFileErrno(FileAction action, const std::string& path, int errorNumber) {
    ThrowFileError(action, path, GermanErrorReason(errorNumber));
}
