/*
 * Plans how a model's bytes are written to a new buffer. Planner first learns how each accessor is
 * used, then groups accessors into new views, sorts those views into the model's order and finally
 * copies their bytes into the layout's body. These steps share `uses_` and `layout_` and must run
 * in that order, since each reads what the one before it left. AttributesOf names a primitive's
 * attributes and also tells the planner which accessors are vertex attributes.
 */
#include "interchange/export_layout.h"

#include <algorithm>
#include <set>

#include "interchange/gltf_tables.h"

namespace tarnwick_interchange {

namespace {

using TarnwickLib::CglTFAccessor;
using TarnwickLib::CglTFBufferView;
using TarnwickLib::CglTFMesh;
using TarnwickLib::CglTFPrimitive;
using TarnwickLib::CglTFPrimitiveAttributes;
using TarnwickLib::CHCGeoModel;

// Shared signature of the attribute getters, so that AttributesOf can walk its three lists with
// one loop.
typedef void (CglTFPrimitiveAttributes::*GetEntry)(int, const char**, const char**) const;

class Planner {
 public:
  Planner(const CHCGeoModel& model, int version, const ExportFixes* fixes)
      : model_(model), version_(version), fixes_(fixes != nullptr ? *fixes : none_) {}

  // To be called once per Planner, since the result is moved out. Views must be in their final
  // order before Fill, which gives them offsets in the order it meets them.
  Layout Run() {
    FindUses();
    PlaceAccessors();
    KeepViewOrder();
    Fill();
    return std::move(layout_);
  }

 private:
  // Uses are or-ed together, so an accessor met both as indices and as an attribute ends with both
  // bits. An id that finds no accessor is ignored.
  void MarkUse(const char* id, int use) {
    const CglTFAccessor* a = model_.constAccessors()->GetAccessor(id);
    if (a != nullptr) uses_[a] |= use;
  }

  void FindUses() {
    for (int m = 0; m < model_.constMeshes()->Count(); ++m) {
      const CglTFMesh* mesh = model_.constMeshes()->Item(m);
      for (int p = 0; p < mesh->Count(); ++p) {
        const CglTFPrimitive* primitive = mesh->Item(p);
        // A primitive left out marks nothing. Its accessors may still be placed, as kUnused, if no
        // other primitive uses them.
        if (fixes_.leftOutPrimitives.count(std::make_pair(mesh, p)) != 0) continue;
        const CglTFAccessor* indices = model_.constAccessors()->GetAccessor(primitive->Indices());
        // Where an index copy is planned, the copy carries the index use. The original then keeps
        // kAttribute alone and can still be aligned and padded as a vertex attribute.
        if (indices != nullptr && fixes_.indexCopies.count(indices) == 0)
          MarkUse(primitive->Indices(), kIndices);
        for (const auto& attribute : AttributesOf(primitive->Attributes())) {
          MarkUse(attribute.second.c_str(), kAttribute);
        }
      }
    }
  }

  // One source view can be split into several new ones that would share its name, so later ones
  // get a suffix: "geo", "geo_1", "geo_2".
  std::string UniqueViewName(const std::string& base) {
    std::string name = base;
    for (int k = 1; usedNames_.count(name) != 0; ++k) name = base + "_" + std::to_string(k);
    usedNames_.insert(name);
    return name;
  }

  // Returns an index and not a reference, because a later push_back may move the views.
  int NewView(const CglTFBufferView* view, int use, long long lo, long long hi) {
    OutView v;
    v.name = UniqueViewName(view->Name());
    v.source = view;
    v.use = use;
    v.lo = lo;
    v.hi = hi;
    layout_.views.push_back(v);
    return static_cast<int>(layout_.views.size()) - 1;
  }

  // Gives each kept accessor a view: its own if it is rewritten, padded or misaligned, else one
  // shared through `groups`. Accessor offsets are settled only at the end, once no view can still
  // grow downwards.
  void PlaceAccessors() {
    std::map<std::pair<std::pair<const CglTFBufferView*, int>, long long>, int> groups;
    for (int i = 0; i < model_.constAccessors()->Count(); ++i) {
      const CglTFAccessor* a = model_.constAccessors()->Item(i);
      if (fixes_.leftOut.count(a) != 0) continue;
      const CglTFBufferView* view = model_.constBufferViews()->GetBufferView(a->BufferView());
      int use = uses_.count(a) != 0 ? uses_[a] : kUnused;
      if (use == (kIndices | kAttribute)) use = kUnused;  // no one target fits both
      OutAccessor out;
      out.accessor = a;
      out.componentType = a->DataComponentType();
      out.elementBytes = ElementBytes(*a);
      auto rewrite = fixes_.rewritten.find(a);
      if (rewrite != fixes_.rewritten.end()) {
        const AccessorRewrite& r = rewrite->second;
        // The range 0 to size counts in the rewritten bytes and not in the source view. `source`
        // is still set, as KeepViewOrder sorts by it.
        out.view = NewView(view, use, 0, static_cast<long long>(r.bytes.size()));
        layout_.views.back().bytes = &r.bytes;
        if (use == kAttribute) layout_.views.back().elementBytes = r.elementBytes;
        out.componentType = r.componentType;
        out.elementBytes = r.elementBytes;
        out.columnBytes = r.columnBytes;
        out.offset = -1;  // placed at the start of its view
        layout_.accessors.push_back(out);
        continue;
      }
      long long element = ElementBytes(*a);
      long long size = element * a->DataCount();
      // Tests the offset inside the source view. Shorts at offset 6 pass as indices (6 % 2 is 0)
      // but not as a vertex attribute, which needs a multiple of 4.
      bool aligned = a->ByteOffset() % std::max(1, ComponentBytes(a->DataComponentType())) == 0;
      if (use == kAttribute && a->ByteOffset() % 4 != 0) aligned = false;
      bool padded = use == kAttribute && element % 4 != 0;
      // glTF 2.0 gives a view shared by vertex attributes one byteStride, so
      // only attributes of one element size share a view there.
      auto key = std::make_pair(std::make_pair(view, use),
                                version_ == 2 && use == kAttribute ? element : 0);
      int index;
      if (padded) {
        // A padded attribute never enters `groups`, because spreading its elements would shift any
        // neighbour in the view. Elements of 6 bytes get a stride of 8, so 10 of them take 80
        // bytes instead of 60.
        index = NewView(view, use, a->ByteOffset(), a->ByteOffset() + size);
        OutView& v = layout_.views[static_cast<std::size_t>(index)];
        v.elementBytes = element;
        v.stride = (element + 3) / 4 * 4;
        v.count = a->DataCount();
      } else if (aligned && groups.count(key) != 0) {
        index = groups[key];
        OutView& v = layout_.views[static_cast<std::size_t>(index)];
        // Rounding down to a multiple of 4 keeps the accessor's alignment, since Fill also starts
        // the view at one. Shorts at offset 6 give lo 4 and end up at offset 2. The widened range
        // also takes in bytes lying between the accessors.
        v.lo = std::min(v.lo, a->ByteOffset() / 4 * 4LL);
        v.hi = std::max(v.hi, a->ByteOffset() + size);
      } else {
        // A misaligned accessor starts its view exactly at its own first byte, so its offset there
        // becomes 0. It is not entered in `groups`, so nobody joins it.
        long long lo = aligned ? a->ByteOffset() / 4 * 4LL : a->ByteOffset();
        index = NewView(view, use, lo, a->ByteOffset() + size);
        if (aligned) groups[key] = index;
        if (use == kAttribute)
          layout_.views[static_cast<std::size_t>(index)].elementBytes = element;
      }
      out.view = index;
      layout_.accessors.push_back(out);
    }
    // Copies come after all the model's accessors, so they do not shift the positions of those
    // before them.
    for (const auto& copy : fixes_.indexCopies) {
      OutAccessor out;
      out.accessor = copy.first;
      out.componentType = copy.second.componentType;
      out.elementBytes = copy.second.elementBytes;
      out.indexCopy = true;
      out.view = NewView(model_.constBufferViews()->GetBufferView(copy.first->BufferView()),
                         kIndices, 0, static_cast<long long>(copy.second.bytes.size()));
      layout_.views.back().bytes = &copy.second.bytes;
      out.offset = -1;
      layout_.accessors.push_back(out);
    }
    // Needs the final `lo` of each view, which a later accessor of the same group may have
    // lowered. The -1 set above marks rewritten bytes, which start their view.
    for (OutAccessor& a : layout_.accessors) {
      a.offset = a.offset < 0 ? 0
                              : a.accessor->ByteOffset() -
                                    layout_.views[static_cast<std::size_t>(a.view)].lo;
    }
  }

  // The new views follow the order of the model's views, so that a model
  // that needs no padding comes back with the same buffer when imported.
  void KeepViewOrder() {
    std::map<const CglTFBufferView*, int> rank;
    for (int i = 0; i < model_.constBufferViews()->Count(); ++i)
      rank[model_.constBufferViews()->Item(i)] = i;
    std::vector<OutView>& views = layout_.views;
    std::vector<int> order(views.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // A stable sort keeps views cut from one source in the order they were created.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return rank[views[static_cast<std::size_t>(a)].source] <
             rank[views[static_cast<std::size_t>(b)].source];
    });
    std::vector<OutView> sorted;
    std::vector<int> newIndex(views.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      // `order` maps new positions to old ones, while accessors need the reverse. With three views
      // and order {2, 0, 1}, newIndex becomes {1, 2, 0}, so an accessor in old view 2 now points
      // at view 0.
      newIndex[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
      sorted.push_back(views[static_cast<std::size_t>(order[i])]);
    }
    views.swap(sorted);
    for (OutAccessor& a : layout_.accessors) a.view = newIndex[static_cast<std::size_t>(a.view)];
  }

  void Fill() {
    std::string& body = layout_.body;
    for (OutView& v : layout_.views) {
      // Starts each view at a multiple of 4: after 10 bytes, two NULs are added and the view
      // begins at 12. This filler belongs to no view's length.
      body.resize((body.size() + 3) / 4 * 4, '\0');
      v.offset = static_cast<long long>(body.size());
      const char* bytes =
          v.bytes != nullptr ? v.bytes->data() : static_cast<const char*>(v.source->Data()) + v.lo;
      if (v.stride == 0) {
        body.append(bytes, static_cast<std::size_t>(v.hi - v.lo));
      } else {
        // The last element is padded too, so the length is count times stride: 3 elements of 6
        // bytes at stride 8 take 24.
        for (int e = 0; e < v.count; ++e) {
          body.append(bytes + e * v.elementBytes, static_cast<std::size_t>(v.elementBytes));
          body.append(static_cast<std::size_t>(v.stride - v.elementBytes), '\0');
        }
      }
      v.length = static_cast<long long>(body.size()) - v.offset;
    }
    body.resize((body.size() + 3) / 4 * 4, '\0');
  }

  const CHCGeoModel& model_;
  int version_;
  // Used when the caller passes no fixes, so that lookups need no null test.
  const ExportFixes none_;
  const ExportFixes& fixes_;
  std::map<const CglTFAccessor*, int> uses_;
  std::set<std::string> usedNames_;
  Layout layout_;
};

}  // namespace

std::vector<std::pair<std::string, std::string>> AttributesOf(const CglTFPrimitiveAttributes* set) {
  std::vector<std::pair<std::string, std::string>> out;
  if (set == nullptr) return out;
  struct List {
    const char* base;
    bool numberAlways;
    int count;
    GetEntry get;
  };
  const List lists[] = {
      {"POSITION", false, set->PositionAccessorCount(),
       &CglTFPrimitiveAttributes::GetPositionAccessor},
      {"NORMAL", false, set->NormalAccessorCount(), &CglTFPrimitiveAttributes::GetNormalAccessor},
      {"TEXCOORD", true, set->TexcoordAccessorCount(),
       &CglTFPrimitiveAttributes::GetTexcoordAccessor}};
  for (const List& list : lists) {
    // A first pass counts the unnamed entries, because the first of them can take the bare name
    // only if no other follows.
    int unnamed = 0;
    for (int i = 0; i < list.count; ++i) {
      const char* name = nullptr;
      (set->*list.get)(i, nullptr, &name);
      if (name == nullptr || *name == '\0') ++unnamed;
    }
    int n = 0;
    for (int i = 0; i < list.count; ++i) {
      const char* id = nullptr;
      const char* name = nullptr;
      (set->*list.get)(i, &id, &name);
      std::string semantic = name != nullptr ? name : "";
      if (semantic.empty()) {
        // Only unnamed entries advance `n`. Normals named "", "N_X", "" come out as NORMAL_0, N_X,
        // NORMAL_1; a single unnamed texcoord is still TEXCOORD_0.
        semantic =
            !list.numberAlways && unnamed == 1 ? list.base : list.base + ("_" + std::to_string(n));
        ++n;
      }
      out.push_back(std::make_pair(semantic, id != nullptr ? id : ""));
    }
  }
  return out;
}

// The views point into `model`, and rewritten ones into the strings held by `fixes`, so both must
// outlive any use of those pointers.
Layout LayOut(const CHCGeoModel& model, int version, const ExportFixes* fixes) {
  return Planner(model, version, fixes).Run();
}

}  // namespace tarnwick_interchange
