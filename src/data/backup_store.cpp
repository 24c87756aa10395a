/*
 * Keeps earlier contents of a collection file as separate files in a folder of its own below one
 * root, and thins them out to the limits given. keep() resolves the collection's path, derives the
 * folder from it, links or copies the file there and then prunes; list() finds the same folder
 * again and counts what each backup holds. No index exists: folders are scanned anew on each call,
 * and files and folders are recognised by the form of their names alone. keepLoanFile() needs the
 * path of a backup, so it follows keep().
 */
#include "backup_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "collection_file.h"
#include "file_error.h"
#include "loans.h"

namespace {

constexpr std::string_view kBackupSuffix = ".tsl";
constexpr std::size_t kMaxBaseName = 80;  // bytes of the collection's name in its folder's name
constexpr std::size_t kHashDigits = 16;

bool AllOf(std::string_view text, std::string_view allowed) {
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

// A name this store gives a backup: "<yyyymmdd>-<hhmmss>-<nanoseconds>.tsl".
bool IsBackupName(std::string_view name) {
    if (!name.ends_with(kBackupSuffix)) return false;
    name.remove_suffix(kBackupSuffix.size());
    constexpr std::string_view digits = "0123456789";
    // Without the suffix 25 characters remain: 8 for the date, 6 for the time, 9 for the
    // nanoseconds and two dashes. BackupName() must keep to this form, or list() and prune() would
    // overlook its files.
    return name.size() == 25 && name[8] == '-' && name[15] == '-' && AllOf(name.substr(0, 8), digits) &&
           AllOf(name.substr(9, 6), digits) && AllOf(name.substr(16), digits);
}

// A name this store gives a collection's folder: "<name>-<16 hex digits>".
bool IsBackupFolderName(std::string_view name) {
    // One to 80 bytes of name, the dash and 16 digits make 18 to 97 bytes. The dash is found from
    // the end, as the collection's name may hold dashes itself.
    if (name.size() < kHashDigits + 2 || name.size() > kMaxBaseName + kHashDigits + 1) return false;
    const std::size_t dash = name.size() - kHashDigits - 1;
    return name[dash] == '-' && AllOf(name.substr(dash + 1), "0123456789abcdef");
}

// The value becomes part of folder names on disk, so another constant or order of steps would cut
// collections off from the backups already kept. The cast keeps bytes above 0x7F from being
// sign-extended.
std::uint64_t Fnv64(std::string_view text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

// The file a save of path writes: links followed, made absolute.
std::string CanonicalFile(const std::string& path) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        std::string result(real);
        std::free(real);
        return result;
    }
    // realpath() fails for a file that does not exist, so the path is only made absolute here,
    // with links and ".." left as they are.
    if (!path.empty() && path.front() == '/') return path;
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

int MakeFolders(const std::string& path) {
    // Creates the parents first: "/a/b" gives "/a", then "/a/b". The search starts at 1 to skip
    // the root's slash, and a folder already there is no error.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) break;
    }
    return 0;
}

struct BackupFile {
    std::string path;
    timespec modified{};
    std::uint64_t size = 0;
};

// Orders by when the content was saved, not by when the backup was made. Backups of the same
// unchanged content have equal times; within a folder the path, which holds the time of the
// backup, then decides.
bool Older(const BackupFile& a, const BackupFile& b) {
    if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec < b.modified.tv_sec;
    if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec < b.modified.tv_nsec;
    return a.path < b.path;
}

std::vector<BackupFile> BackupFilesIn(const std::string& folder) {
    std::vector<BackupFile> files;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return files;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!IsBackupName(name)) continue;
        BackupFile file;
        file.path = folder + "/" + std::string(name);
        struct stat st {};
        if (::lstat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        file.modified = st.st_mtim;
        file.size = static_cast<std::uint64_t>(st.st_size);
        files.push_back(std::move(file));
    }
    ::closedir(dir);
    return files;
}

// The collections' folders below root; folders of other names are someone else's.
std::vector<std::string> BackupFolders(const std::string& root) {
    std::vector<std::string> folders;
    DIR* dir = ::opendir(root.c_str());
    if (dir == nullptr) return folders;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!IsBackupFolderName(name)) continue;
        const std::string path = root + "/" + std::string(name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) folders.push_back(path);
    }
    ::closedir(dir);
    return folders;
}

std::string BackupName() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now - seconds).count();
    const std::time_t t = seconds.count();
    std::tm local{};
    ::localtime_r(&t, &local);
    char name[64];
    std::strftime(name, sizeof name, "%Y%m%d-%H%M%S", &local);
    char tail[16];
    // Padded to nine digits so that names have one length and sort by time as text: 5000000
    // nanoseconds become "-005000000".
    std::snprintf(tail, sizeof tail, "-%09lld", static_cast<long long>(nanos));
    return std::string(name) + tail;
}

// Copies source to target (a new file), with source's modification time, so the
// backup shows when its content was saved. Throws FileError naming what failed.
void CopyBackup(const std::string& source, const std::string& target) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) ThrowFileErrno(FileAction::Read, source, errno);
    // O_EXCL makes an existing target an error, so a backup is not overwritten and the clean-up
    // below removes only a file created here.
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        ThrowFileErrno(FileAction::Create, target, error);
    }
    // Callers pass errno as an argument, so it is read before close() and unlink() can change it.
    // The throw also ends the copy loops.
    const auto failed = [&](FileAction action, const std::string& path, int error) {
        ::close(in);
        ::close(out);
        ::unlink(target.c_str());
        ThrowFileErrno(action, path, error);
    };
    std::unique_ptr<char[]> buffer(new char[1 << 20]);
    for (;;) {
        const ssize_t got = ::read(in, buffer.get(), 1 << 20);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed(FileAction::Read, source, errno);
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t n = ::write(out, buffer.get() + done, static_cast<std::size_t>(got - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) failed(FileAction::Write, target, n < 0 ? errno : ENOSPC);
            done += n;
        }
    }
    // The times are set after the last write, which would change them again. A failure is ignored:
    // the copy is whole, but then sorts by the time it was made.
    struct stat st {};
    if (::fstat(in, &st) == 0) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
    }
    // Some file systems report a failed write only on closing, so the copy counts as good only
    // after this.
    if (::close(out) != 0) {
        const int error = errno;
        ::close(in);
        ::unlink(target.c_str());
        ThrowFileErrno(FileAction::Write, target, error);
    }
    ::close(in);
}

// The films and games of a collection file, counted the way the reader takes them:
// whole rows only, placeholder slots skipped. A backup that cannot be read counts
// what was read of it.
void CountEntries(const std::string& path, KeptBackup& backup) {
    // A row can hold a film and a game, each counted by itself. The counters are raised row by
    // row, so those read before an error remain.
    try {
        ForEachCollectionRow(path, [&](const CollectionRow& row) {
            if (!IsPlaceholderText(row.film[0])) ++backup.films;
            if (!IsPlaceholderText(row.spiel[0])) ++backup.spiele;
        });
    } catch (const FileError&) {
    }
}

// A backup goes with the loan file kept beside it.
bool RemoveBackup(const std::string& path) {
    ::unlink(LoanFilePath(path).c_str());
    // Only the backup itself decides the result; a loan file that was not there is no failure.
    return ::unlink(path.c_str()) == 0;
}

}  // namespace

std::string BackupsFolder(const std::string& stateFolder) { return stateFolder + "/versions"; }

BackupStore::BackupStore(std::string root, BackupLimits limits) : root_(std::move(root)), limits_(limits) {}

// The hash covers the whole resolved path, so files of the same name in different folders get
// separate backups, while a link and its target share one folder. Moving or renaming a collection
// leads to a new, empty folder.
std::string BackupStore::folderFor(const std::string& collectionPath) const {
    const std::string file = CanonicalFile(collectionPath);
    std::string base = file.substr(file.rfind('/') + 1);
    if (base.size() > kMaxBaseName) base.resize(kMaxBaseName);
    char hash[kHashDigits + 1];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv64(file)));
    return root_ + "/" + base + "-" + hash;
}

std::optional<std::string> BackupStore::keep(const std::string& collectionPath, bool mayLink) {
    const std::string source = CanonicalFile(collectionPath);
    // A file larger than the whole budget is not kept: as the newest backup it could not be
    // pruned, and the others would be deleted for it in vain. If stat() fails, the copy below
    // reports the fault.
    if (struct stat st{};
        ::stat(source.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) > limits_.totalBytes) {
        return std::nullopt;
    }
    const std::string folder = folderFor(collectionPath);
    if (const int error = MakeFolders(folder); error != 0) ThrowFileErrno(FileAction::Create, folder, error);
    std::string target = folder + "/" + BackupName() + std::string(kBackupSuffix);
    // A hard link costs no copying and keeps the old content when a rename replaces the
    // collection. Writing in place would change the linked backup too, so mayLink must be false
    // then. Where linking fails, as across file systems, a copy is made.
    if (!mayLink || ::link(source.c_str(), target.c_str()) != 0) CopyBackup(source, target);
    prune();
    return target;
}

void BackupStore::keepLoanFile(const std::string& loanFile, const std::string& backupPath) const {
    struct stat st {};
    // Having no loan file is normal. Other faults go on to CopyBackup(), which throws when it
    // cannot open the file.
    if (::stat(loanFile.c_str(), &st) != 0 && errno == ENOENT) return;
    CopyBackup(loanFile, LoanFilePath(backupPath));
}

std::vector<KeptBackup> BackupStore::list(const std::string& collectionPath) const {
    std::vector<BackupFile> files = BackupFilesIn(folderFor(collectionPath));
    std::sort(files.begin(), files.end(), [](const BackupFile& a, const BackupFile& b) { return Older(b, a); });
    std::vector<KeptBackup> backups;
    for (const BackupFile& file : files) {
        KeptBackup backup;
        backup.path = file.path;
        backup.written = file.modified.tv_sec;
        backup.size = file.size;
        // Reads through the backup's rows, so the cost of list() grows with the number and size of
        // the backups.
        CountEntries(file.path, backup);
        backups.push_back(std::move(backup));
    }
    return backups;
}

// Applies the limit per collection first, then the total across all collections, oldest first. The
// newest backup of each collection is spared by both, so the total can stay above its limit.
void BackupStore::prune() const {
    std::vector<BackupFile> removable;  // every backup but each collection's newest
    std::uint64_t total = 0;
    for (const std::string& folder : BackupFolders(root_)) {
        std::vector<BackupFile> files = BackupFilesIn(folder);
        if (files.empty()) ::rmdir(folder.c_str());  // only when nothing else is in it
        std::sort(files.begin(), files.end(), Older);
        const std::size_t extra = files.size() > limits_.perCollection ? files.size() - limits_.perCollection : 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            // With a limit of 3 and 5 files, extra is 2: files 0 and 1 go, 2 and 3 become
            // removable, and 4 only adds to the total. The second condition spares the newest even
            // with a limit of 0.
            if (i < extra && i + 1 < files.size()) {
                RemoveBackup(files[i].path);
                continue;
            }
            total += files[i].size;
            if (i + 1 < files.size()) removable.push_back(std::move(files[i]));
        }
    }
    std::sort(removable.begin(), removable.end(), Older);
    for (const BackupFile& file : removable) {
        if (total <= limits_.totalBytes) break;
        // Only a successful removal lowers the total; after a failed one the next oldest is tried.
        // With a limit of 100 and a total of 130, removing two files of 20 gives 110, then 90, and
        // the loop stops.
        if (RemoveBackup(file.path)) total -= file.size;
    }
}
