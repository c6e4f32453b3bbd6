// 3D Tiles content in an import: the instances of an instanced tile as
// nodes, RTC_CENTER as a root translation, and the tables written beside.
#ifndef TARNWICK_INTERCHANGE_TILE_CONTENT_H_
#define TARNWICK_INTERCHANGE_TILE_CONTENT_H_

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "interchange/feature_table.h"
#include "interchange/import_model.h"

namespace tarnwick_interchange {

// Puts every root of `model` under one node `id` with `translation`.
void AddRootTranslation(ImportModel* model, const std::string& id,
                        const std::vector<double>& translation);

// The RTC_CENTER of a feature table (empty when none). Throws Error.
std::vector<double> RtcCenter(const Table& featureTable, const std::string& where);

// Replaces the roots of `model` (the instanced glTF) by one node per
// instance of the instanced tile's `featureTable`, each with the instance's
// matrix and a copy of the glTF's node tree under it; the copies share the
// meshes. The matrix is translation x rotation x scale x the turn of the
// glTF's y-up axis to the tile's z-up, as the instance frame is the tile's.
// `rtc` (maybe empty) is added to positions for the east-north-up frame.
// Throws Error for a missing or broken semantic.
void PlaceInstances(const Table& featureTable, const std::vector<double>& rtc,
                    const std::string& where, ImportModel* model, LossList* losses);

// The same for the instances of the 2016 instanced header: each stands at
// its longitude and latitude (radians, height 0 on WGS84) in the
// east-north-up frame there.
void PlaceLegacyInstances(const std::string& instances, std::uint32_t count,
                          const std::string& where, ImportModel* model, LossList* losses);

// Collects the tables of all tiles for STEM.tables.json.
class TableSet {
 public:
  // Keeps one table (nothing when both parts are empty).
  void Add(const std::string& content, const std::string& kind, const std::string& json,
           const std::string& binary, unsigned batchLength = 0);
  bool Empty() const { return list_.empty(); }
  // STEM.tables.json: {"tables": [{"content", "kind", "json", "binary",
  // "byteLength"}]}, where "binary" names the body file as STEM plus the
  // given suffix; and the bodies. Appended as (suffix, bytes).
  void Files(std::vector<std::pair<std::string, std::string>>* files) const;
  std::size_t Count() const { return list_.size(); }

 private:
  struct Entry {
    std::string content, kind;
    nlohmann::ordered_json json;
    std::string binary;
    unsigned batchLength = 0;
  };
  std::vector<Entry> list_;
};

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_TILE_CONTENT_H_
