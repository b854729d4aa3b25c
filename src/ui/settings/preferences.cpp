/*
 * Setters that compare before they store and signal only on a difference, so a widget and a
 * setting can each update the other without going round in circles. Zoom and reference opacity
 * also refuse values outside their fixed choices, silently keeping the old one.
 */
#include "ui/settings/preferences.h"

#include "preview/zoom_steps.h"

namespace {

// Stores value into the setting and tells whether it changed.
template <typename T>
bool Assign(T& setting, const T& value) {
    if (setting == value) return false;
    setting = value;
    return true;
}

}  // namespace

void Preferences::setShowSplash(bool on) {
    if (Assign(showSplash_, on)) emit showSplashChanged(on);
}

void Preferences::setEighthAxisOrigin(bool on) {
    if (Assign(eighthAxisOrigin_, on)) emit eighthAxisOriginChanged(on);
}

void Preferences::setToolPath(const std::string& bytes) {
    if (Assign(toolPath_, bytes)) emit toolPathChanged(toolPath_);
}

void Preferences::setCommonFolder(const std::string& bytes) {
    if (Assign(commonFolder_, bytes)) emit commonFolderChanged(commonFolder_);
}

void Preferences::setAfterAddSpriteChoice(int item) {
    if (Assign(afterAddSpriteChoice_, item)) emit afterAddSpriteChoiceChanged(item);
}

void Preferences::setPngListDoubleClickChoice(int item) {
    if (Assign(pngListDoubleClickChoice_, item)) emit pngListDoubleClickChoiceChanged(item);
}

void Preferences::setZoom(int zoom) {
    // The step test must stand first: when it fails, Assign is not run and the old zoom stays.
    if (IsZoomStep(zoom) && Assign(zoom_, zoom)) emit zoomChanged(zoom);
}

void Preferences::setNudgeByKeys(bool on) {
    if (Assign(nudgeByKeys_, on)) emit nudgeByKeysChanged(on);
}

void Preferences::setReference(Reference reference) {
    // Shared with the opacity and sent without a value, so receivers read both back through the
    // getters.
    if (Assign(reference_, reference)) emit referenceChanged();
}

void Preferences::setReferenceOpacity(int percent) {
    // With 50 held, 60 is refused, 50 sends nothing, and 75 is stored and announced.
    if ((percent == 25 || percent == 50 || percent == 75) && Assign(referenceOpacity_, percent))
        emit referenceChanged();
}

void Preferences::setShowAsBuilt(bool on) {
    if (Assign(showAsBuilt_, on)) emit showAsBuiltChanged(on);
}
