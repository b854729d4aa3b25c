/*
 * Gathers the project's sprites into a set, lets CheckAir ask that set about sprites, and turns
 * each problem it returns into a project line.
 */
#include "air/air_project_check.h"

#include <cstdint>
#include <unordered_set>

#include "air/air_check.h"
#include "air/air_file.h"
#include "model/velmora_data.h"

std::vector<ProjectProblem> AirProblemsOfProject(const AirFile& file, const std::string& shownName,
                                                 const Velmora_Data& store) {
    std::unordered_set<uint64_t> sprites;
    auto key = [](int32_t group, int32_t image) {
        // Both halves go through uint32_t so that a negative image is not sign-extended over the
        // group: (1, -1) becomes 0x00000001FFFFFFFF.
        return uint64_t{static_cast<uint32_t>(group)} << 32 | static_cast<uint32_t>(image);
    };
    for (int i = 0; i < store.GetSpriteCount(); ++i) {
        SpriteRecord record;
        if (store.GetSpriteFields(i, &record)) sprites.insert(key(record.group, record.image));
    }
    AirCheckOptions options;
    // Captures the set and key by reference, so options must not outlive this call.
    options.hasSprite = [&](int32_t group, int32_t image) {
        return sprites.count(key(group, image)) != 0;
    };
    std::vector<ProjectProblem> lines;
    for (const AirProblem& problem : CheckAir(file, options)) {
        ProjectProblem line;
        line.place = ProblemPlace::AirElement;
        line.index = problem.action;
        line.element = problem.element;
        line.line = AirProblemLine(problem, shownName);
        lines.push_back(std::move(line));
    }
    return lines;
}
