// libFuzzer target: the AIR reader and writer together. The first byte chooses an AIR file or
// a definition file and an edit; the rest is the text. Writing an unedited parse gives the
// input back; a parse of what was written reads the same actions; an edit and its undo give
// the text back.

#include <cstdint>
#include <string>

#include "air/air_check.h"
#include "air/air_file.h"

namespace {

void Require(bool holds) {
    if (!holds) __builtin_trap();
}

bool SameActions(const AirFile& a, const AirFile& b) {
    if (a.actions().size() != b.actions().size()) return false;
    for (std::size_t i = 0; i < a.actions().size(); ++i) {
        const AirAction& x = a.actions()[i];
        const AirAction& y = b.actions()[i];
        if (x.number != y.number || x.elements.size() != y.elements.size() ||
            x.lists.size() != y.lists.size() || x.loopstart != y.loopstart)
            return false;
        for (std::size_t k = 0; k < x.elements.size(); ++k)
            if (x.elements[k].time != y.elements[k].time ||
                x.elements[k].group != y.elements[k].group ||
                x.elements[k].boxList[0] != y.elements[k].boxList[0] ||
                x.elements[k].boxList[1] != y.elements[k].boxList[1])
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    AirFile file(text, (choice & 1) != 0);
    Require(file.Bytes() == text);
    const AirFile again(file.Bytes(), (choice & 1) != 0);
    Require(SameActions(file, again));
    CheckAir(file);
    for (const AirAction& action : file.actions())
        for (int64_t tick : {int64_t{0}, int64_t{7}, int64_t{1000003}}) AirTickAt(action, tick);
    if (file.actions().empty()) return 0;
    // One edit of the first action with elements, then its undo.
    int a = 0;
    while (a < static_cast<int>(file.actions().size()) &&
           file.actions()[static_cast<std::size_t>(a)].elements.empty())
        ++a;
    AirFile::Edit edit;
    const int kind = (choice >> 1) % 8;
    if (a == static_cast<int>(file.actions().size())) {
        edit = file.AddAction(file.NextActionNumber());
    } else {
        const int count =
            static_cast<int>(file.actions()[static_cast<std::size_t>(a)].elements.size());
        const int e = (choice >> 4) % count;
        switch (kind) {
            case 0:
                edit = file.SetElementValue(a, e, kElementTime, -12345);
                break;
            case 1:
                edit = file.SetElementText(a, e, kElementBlend, "AS1D2");
                break;
            case 2:
                edit = file.InsertElement(a, e, 1, 2, 3, 4, 5);
                break;
            case 3:
                edit = file.DuplicateElement(a, e);
                break;
            case 4:
                edit = file.RemoveElement(a, e);
                break;
            case 5:
                edit = file.MoveElement(a, e, count - e);
                break;
            case 6:
                edit = file.SetLoopstart(a, e);
                break;
            default:
                edit = file.RemoveAction(a);
                break;
        }
    }
    const AirFile edited(file.Bytes(), (choice & 1) != 0);
    Require(edited.Bytes() == file.Bytes());
    file.Undo(edit);
    Require(file.Bytes() == text);
    return 0;
}
