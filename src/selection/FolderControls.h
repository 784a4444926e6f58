#pragma once
#include <QComboBox>
#include <QListWidget>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pictoday {

struct FolderContents;
class TDirectoryListBox;

// Receives an error of a move the user made in a folder control. Without
// one the error goes on to the caller (the application's error box).
using FolderErrorHandler = std::function<void(const std::exception&)>;

// The files of one folder that match a mask; usually hidden, read by the
// linked folder list whenever that moves.
class TFileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent = nullptr);

    const std::string& Mask() const { return mask_; }
    void SetMask(const std::string& mask);
    const std::string& Directory() const { return directory_; }
    // Points the list at a folder and reads its names again.
    void SetDirectory(const std::string& folder);
    void Reread();
    const std::vector<std::string>& Names() const { return names_; }
    // The names as the list shows them.
    const QStringList& Texts() const { return texts_; }

    // Moves the linked folder list, and through it this list, to the path.
    // Empty moves nothing; a folder that cannot be entered raises.
    void ApplyFilePath(const std::string& path);

private:
    friend class TDirectoryListBox;
    // What the linked folder list has just read of the folder.
    void Take(const std::string& folder, FolderContents& contents);
    void Show(std::vector<std::string> names, QStringList texts);

    std::string mask_ = "*";
    std::string directory_;
    std::vector<std::string> names_;
    QStringList texts_;
    TDirectoryListBox* dirList_ = nullptr;
};

// The drives: "/" and the mounted data volumes, or the drive letters and
// the network shares the folder list has been on. Choosing one moves the
// linked folder list to the folder last shown on it, or to its root.
class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget* parent = nullptr);

    void SetDrives(std::vector<std::string> drives);
    const std::vector<std::string>& Drives() const { return drives_; }
    // The drive holding the linked folder list's folder.
    std::string Drive() const;
    void SetDirList(TDirectoryListBox* list);
    FolderErrorHandler OnError;

private:
    friend class TDirectoryListBox;
    void FollowFolder(const std::string& folder);
    void Choose(int index);
    int DriveIndexOf(const std::string& folder) const;

    std::vector<std::string> drives_;
    std::map<std::string, std::string> lastFolder_;
    TDirectoryListBox* dirList_ = nullptr;
};

// The current folder with the folders above it and the subfolders in it;
// a double-click or Enter on a row moves there. Starts on the process's
// current folder.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);
    // Starts on the given (normal) folder instead, even one that cannot be
    // read now.
    explicit TDirectoryListBox(const std::string& start, QWidget* parent = nullptr);

    // The full path: no trailing separator except at a root.
    const std::string& Directory() const { return directory_; }
    // Moves to the folder: the file list reads it, then Change is raised.
    // The folder already shown is no change and raises nothing; one that
    // cannot be entered raises and leaves everything as it was.
    void SetDirectory(const std::string& folder);
    // The same, also to a folder that cannot be read now (gone, or not
    // answering, since it was chosen): the lists show what a read finds
    // there, maybe nothing.
    void StandOn(const std::string& folder);
    void SetFileList(TFileListBox* list);
    TFileListBox* FileList() const { return fileList_; }
    std::string FolderAt(int row) const;
    // The row of the folder shown; rows below it are its subfolders.
    int CurrentFolderRow() const { return currentFolderRow_; }
    FolderErrorHandler OnError;

signals:
    void Change();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TDriveComboBox;
    void OpenRow(int row);
    void Enter(const std::string& target, FolderContents& contents);
    void Fill(const std::vector<std::string>& subfolders);

    std::string directory_;
    int currentFolderRow_ = 0;
    TFileListBox* fileList_ = nullptr;
    TDriveComboBox* drives_ = nullptr;
};

} // namespace pictoday
