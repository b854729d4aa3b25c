/*
 * Examines a parsed AIR file without changing it and gathers readable problems, each tied to a
 * line, an action index and an element index. CheckAir drives the work: one pass over the raw
 * lines, then the lists, Loopstart and elements of each action, all adding to one shared Problems
 * collector. The result is sorted by line, and the optional character checks are appended after
 * that. AirProblemLine then formats a single problem for display.
 */
#include "air/air_check.h"

#include <algorithm>
#include <unordered_map>

#include "air/air_file.h"
#include "platform/ascii_case.h"
#include "platform/escaped_text.h"

namespace {

bool KnownFlip(const std::string& flip) {
    const std::string f = LowerAscii(flip);
    return f.empty() || f == "h" || f == "v" || f == "hv" || f == "vh";
}

// "", A, A1, S, or AS<n>D<m> with n and m in 0..256.
bool KnownBlend(const std::string& blend) {
    const std::string b = LowerAscii(blend);
    if (b.empty() || b == "a" || b == "a1" || b == "s") return true;
    // The shortest full form, such as "as1d2", has five characters.
    if (b.size() < 5 || b.compare(0, 2, "as") != 0) return false;
    // For "as1d2" d is 3, leaving "1" and "2" as the numbers. An index of 2 would mean no digits
    // before the d, and a d in last place none after it. A second d fails the digit test below, as
    // only the first is exempt.
    const std::size_t d = b.find('d', 2);
    if (d == std::string::npos || d == 2 || d + 1 == b.size()) return false;
    for (std::size_t k = 2; k < b.size(); ++k)
        if (k != d && (b[k] < '0' || b[k] > '9')) return false;
    // At most three digits each, then their values.
    if (d - 2 > 3 || b.size() - d - 1 > 3) return false;
    // The digit and length tests above must come first: they hold each number to 999, so std::stoi
    // can neither throw nor overflow, and "as257d0" is refused here by value.
    return std::stoi(b.substr(2, d - 2)) <= 256 && std::stoi(b.substr(d + 1)) <= 256;
}

// The actions a character needs; their notes: 1 finite (the last time is not -1), 2 no loop.
struct Expected {
    int32_t number;
    int note;
};
// Pairs of action number and note; a note of 0 asks only that the action exists. Missing actions
// are reported in this order.
constexpr Expected kExpected[] = {
    {0, 0},    {5, 1},    {6, 1},    {10, 1},   {11, 0},   {12, 1},   {20, 0},   {21, 0},
    {40, 0},   {41, 0},   {42, 0},   {43, 0},   {47, 0},   {100, 0},  {105, 0},  {120, 1},
    {121, 0},  {122, 1},  {130, 1},  {131, 0},  {132, 1},  {140, 1},  {141, 0},  {142, 1},
    {150, 1},  {151, 1},  {152, 2},  {5000, 0}, {5001, 0}, {5002, 0}, {5005, 2}, {5006, 2},
    {5007, 2}, {5010, 0}, {5011, 0}, {5012, 0}, {5015, 2}, {5016, 2}, {5017, 2}, {5020, 0},
    {5021, 0}, {5022, 0}, {5025, 2}, {5026, 2}, {5027, 2}, {5030, 0}, {5040, 0}, {5050, 0},
    {5070, 0}, {5080, 0}, {5090, 0}, {5100, 0}, {5110, 0}, {5120, 0}, {5160, 0}, {5170, 0},
    {5200, 0}, {5210, 0}, {5300, 0},
};

// Collects problems: line is 0-based here, 1-based in the problem.
class Problems {
public:
    // action and element are indices, not action numbers, with -1 where none applies. Adding 1 to
    // the line keeps 0 free for problems that belong to no line.
    void Add(std::size_t line, int action, int element, std::string message) {
        list.push_back({line + 1, action, element, std::move(message)});
    }
    std::vector<AirProblem> list;
};

// Lines that fit no form, and box lines outside a list.
void CheckLines(const AirFile& file, const std::vector<AirAction>& actions, Problems* out) {
    // Maps each line to the action whose range, header up to but not including end, holds it.
    // Lines outside every action keep -1.
    std::vector<int> actionOf(file.LineCount(), -1);
    for (std::size_t a = 0; a < actions.size(); ++a)
        for (std::size_t i = actions[a].header; i < actions[a].end; ++i)
            actionOf[i] = static_cast<int>(a);
    // Starting as Blank makes a box on the very first line count as stray.
    AirLineKind before = AirLineKind::Blank;
    for (std::size_t i = 0; i < file.LineCount(); ++i) {
        const AirLine line = file.Line(i);
        if (line.kind == AirLineKind::Other)
            out->Add(i, actionOf[i], -1,
                     "a line that is no header, box list, box, Loopstart or element: " +
                         EscapeControls(line.text));
        // Only the line directly before counts, so a blank line between a list and its box is
        // enough to report the box. In a run of stray boxes just the first is reported, because
        // the next ones follow a Box.
        if (line.kind == AirLineKind::Box && before != AirLineKind::Box &&
            before != AirLineKind::BoxList)
            out->Add(i, actionOf[i], -1, "a box line without a box list");
        before = line.kind;
    }
}

// Box counts and kinds, lists that no element follows.
void CheckLists(const AirAction& action, int ai, Problems* out) {
    for (const AirBoxList& list : action.lists) {
        const std::string name =
            "Clsn" + std::to_string(list.kind) + (list.isDefault ? "Default" : "");
        // A negative declared count becomes a huge unsigned value here, so it can't match and is
        // reported too.
        if (static_cast<std::size_t>(list.declared) != list.boxes.size())
            out->Add(list.line, ai, -1,
                     name + ": " + std::to_string(list.declared) + " is followed by " +
                         std::to_string(list.boxes.size()) +
                         (list.boxes.size() == 1 ? " box line" : " box lines"));
        for (const AirBox& box : list.boxes)
            if (box.kind != list.kind)
                out->Add(box.line, ai, -1,
                         "box line names Clsn" + std::to_string(box.kind) + " under a Clsn" +
                             std::to_string(list.kind) + " header");
        // One element anywhere later in the same action is enough; it need not follow directly.
        const bool used = std::any_of(action.elements.begin(), action.elements.end(),
                                      [&](const AirElement& e) { return e.line > list.line; });
        if (!used) out->Add(list.line, ai, -1, name + " with no element after it");
    }
}

// Times, flips, blends and sprites of the elements.
void CheckElements(const AirAction& action, int ai, const AirCheckOptions& options, Problems* out) {
    for (std::size_t e = 0; e < action.elements.size(); ++e) {
        const AirElement& element = action.elements[e];
        const int ei = static_cast<int>(e);
        // The order of the tests lets -1 on the last element pass: it fails this condition, and
        // neither of the next two matches -1.
        if (element.time == -1 && e + 1 < action.elements.size())
            out->Add(element.line, ai, ei, "time -1 on an element that is not the last");
        else if (element.time == 0)
            out->Add(element.line, ai, ei, "time 0");
        else if (element.time < -1)
            out->Add(element.line, ai, ei, "time " + std::to_string(element.time) + " is below -1");
        if (!KnownFlip(element.flip))
            out->Add(element.line, ai, ei, "unknown flip '" + EscapeControls(element.flip) + "'");
        if (!KnownBlend(element.blend))
            out->Add(element.line, ai, ei, "unknown blend '" + EscapeControls(element.blend) + "'");
        // Sprites are checked only when the caller supplied a lookup. Group -1 is exempt, so such
        // an element never needs a sprite.
        if (options.hasSprite && element.group != -1 &&
            !options.hasSprite(element.group, element.image))
            out->Add(element.line, ai, ei,
                     "sprite " + std::to_string(element.group) + "," +
                         std::to_string(element.image) + " is not there");
    }
}

// The actions a character is expected to have, and their notes.
void CheckCharacter(const AirFile& file, Problems* out) {
    for (const Expected& expected : kExpected) {
        const int a = file.FindAction(expected.number);
        if (a < 0) {
            out->list.push_back(
                {0, -1, -1, "the character has no action " + std::to_string(expected.number)});
            continue;
        }
        const AirAction& action = file.Action(static_cast<std::size_t>(a));
        // A negative loop time stands for an action that never ends. Note 1 objects to that and
        // note 2 requires it.
        const bool endless = AirLooptime(action) < 0;
        if (expected.note == 1 && endless)
            out->Add(action.header, a, -1,
                     "action " + std::to_string(expected.number) +
                         " is expected to end (its last time is -1)");
        if (expected.note == 2 && !endless)
            out->Add(action.header, a, -1,
                     "action " + std::to_string(expected.number) +
                         " is expected not to loop (its last time is not -1)");
    }
}

}  // namespace

std::vector<AirProblem> CheckAir(const AirFile& file, const AirCheckOptions& options) {
    Problems problems;
    const std::vector<AirAction>& actions = file.actions();
    CheckLines(file, actions, &problems);
    std::unordered_map<int32_t, std::size_t> firstHeader;
    for (std::size_t a = 0; a < actions.size(); ++a) {
        const AirAction& action = actions[a];
        const int ai = static_cast<int>(a);
        // emplace leaves an existing entry alone, so a third copy of an action also names the
        // first header, not the second. The stored line is 0-based, hence the + 1 in the message.
        const auto [seen, isNew] = firstHeader.emplace(action.number, action.header);
        if (!isNew)
            problems.Add(action.header, ai, -1,
                         "action " + std::to_string(action.number) +
                             " is given twice (first at line " + std::to_string(seen->second + 1) +
                             ")");
        CheckLists(action, ai, &problems);
        // The empty test must stay ahead of back(), which is undefined on an empty vector. An
        // action with a Loopstart and no elements gets this report as well as the one below.
        if (action.loopstartLine > action.header &&
            (action.elements.empty() || action.loopstartLine > action.elements.back().line))
            problems.Add(action.loopstartLine, ai, -1, "Loopstart after the last element");
        CheckElements(action, ai, options, &problems);
        if (action.elements.empty())
            problems.Add(action.header, ai, -1, "an action without elements");
    }
    // Needed because the line pass ran over the whole file before the per-action checks. A stable
    // sort keeps problems of the same line in the order they were found.
    std::stable_sort(problems.list.begin(), problems.list.end(),
                     [](const AirProblem& a, const AirProblem& b) { return a.line < b.line; });
    if (options.asCharacter) CheckCharacter(file, &problems);
    // A member of a local is not moved implicitly on return, so without std::move the list would
    // be copied.
    return std::move(problems.list);
}

std::string AirProblemLine(const AirProblem& problem, const std::string& shownName) {
    if (problem.line == 0) return shownName + ": " + problem.message;
    return shownName + ":" + std::to_string(problem.line) + ": " + problem.message;
}
