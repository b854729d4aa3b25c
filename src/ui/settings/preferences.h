#pragma once
// The editor's preferences, as the settings file keeps them: owned by the main window,
// edited on the Options tab, read by the preview, the SFF tab and the commands. Each
// setting has a changed signal of its own, sent only when its value really changes.

#include <QObject>
#include <string>

class Preferences : public QObject {
    Q_OBJECT
public:
    explicit Preferences(QObject* parent = nullptr) : QObject(parent) {}

    bool showSplash() const { return showSplash_; }
    void setShowSplash(bool on);
    // The axis origin of the lower-left placement at an eighth of the preview's width.
    bool eighthAxisOrigin() const { return eighthAxisOrigin_; }
    void setEighthAxisOrigin(bool on);
    // The sprmake2 path and the common sprite folder, as bytes.
    const std::string& toolPath() const { return toolPath_; }
    void setToolPath(const std::string& bytes);
    const std::string& commonFolder() const { return commonFolder_; }
    void setCommonFolder(const std::string& bytes);
    // The items chosen in "After clicked "Add Sprite"" and "When double clicked png file
    // list"; -1 for none.
    int afterAddSpriteChoice() const { return afterAddSpriteChoice_; }
    void setAfterAddSpriteChoice(int item);
    int pngListDoubleClickChoice() const { return pngListDoubleClickChoice_; }
    void setPngListDoubleClickChoice(int item);
    // A double-click in the PNG list adds a sprite ("Add sprite" chosen).
    bool doubleClickAddsSprite() const { return pngListDoubleClickChoice_ == 1; }

    // The axis workbench, kept in a section of its own. The preview's zoom: one of
    // kZoomSteps (another value is refused).
    int zoom() const { return zoom_; }
    void setZoom(int zoom);
    // Alt+arrow keys move the edited sprite's axis on the SFF tab.
    bool nudgeByKeys() const { return nudgeByKeys_; }
    void setNudgeByKeys(bool on);
    // The reference sprite under the edited one: none, the sprite before it in the list, or
    // the one pinned; its opacity, 25, 50 or 75 per cent. Not kept: each start begins off.
    enum class Reference { Off, Previous, Pinned };
    Reference reference() const { return reference_; }
    void setReference(Reference reference);
    int referenceOpacity() const { return referenceOpacity_; }
    void setReferenceOpacity(int percent);
    // The preview shows the sprite as velmora-sffmake would store it. Not kept.
    bool showAsBuilt() const { return showAsBuilt_; }
    void setShowAsBuilt(bool on);

signals:
    void showSplashChanged(bool on);
    void eighthAxisOriginChanged(bool on);
    void toolPathChanged(const std::string& bytes);
    void commonFolderChanged(const std::string& bytes);
    void afterAddSpriteChoiceChanged(int item);
    void pngListDoubleClickChoiceChanged(int item);
    void zoomChanged(int zoom);
    void nudgeByKeysChanged(bool on);
    void referenceChanged();
    void showAsBuiltChanged(bool on);

private:
    bool showSplash_ = false;
    bool eighthAxisOrigin_ = false;
    std::string toolPath_;
    std::string commonFolder_;
    int afterAddSpriteChoice_ = 0;
    int pngListDoubleClickChoice_ = 0;
    int zoom_ = 1;
    bool nudgeByKeys_ = false;
    Reference reference_ = Reference::Off;
    int referenceOpacity_ = 50;
    bool showAsBuilt_ = false;
};
