#pragma once
// The drives window ("Lecteurs / Espaces de stockage"): the drives with their size, free space,
// fill rate and low limit, and the disk space a recording needs in a chosen format. Shown modally
// and destroyed when closed; renders DrivesWindowState and sends the operator's edits to it.
// UI thread.

#include <QDialog>

class DrivesWindowState;
class QLabel;
class QModelIndex;
class QTableWidget;

class DrivesWindow : public QDialog {
    Q_OBJECT

public:
    explicit DrivesWindow(DrivesWindowState &state, QWidget *parent = nullptr);
    ~DrivesWindow() override;

    // Closing by any way (button, Escape) hands the limits back to the recorders once.
    void done(int result) override;

    QLabel *lblHeader = nullptr;
    QTableWidget *lstDrives = nullptr;
    QLabel *lblReqCaption = nullptr;
    QTableWidget *lstReqDiskSpace = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildDrivesGrid();
    void buildReqDiskSpaceGrid();
    void applyPlacement();
    void render();
    void renderDrives();
    void renderReqDiskSpace();
    QStringList lstReqDiskSpaceGetEditorProp(const QModelIndex &index) const;
    void lstDrivesComboChange(int row, const QString &value);
    void lstDrivesSetEditText(int row, const QString &value);
    void lstReqDiskSpaceComboChange(const QModelIndex &index, const QString &value);

    DrivesWindowState &m_state;
    bool m_closed = false;
};
