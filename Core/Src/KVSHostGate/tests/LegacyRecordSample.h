// An old pseudo-entity record built item by item (header, entity lists, trailers), for the tests of
// its readers: written whole, cut, or with one item changed.
#pragma once

#include <Host/AcDbFiler.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kvs::testing::legacy_record {

// One item of an old record as the filer writes it, with the name a test corrupts it by.
struct Item {
  Item(char t, double px = 0, double py = 0, double pz = 0, Adesk::Int32 v = 0, std::vector<char> b = {},
       std::string l = {})
      : type(t), x(px), y(py), z(pz), value(v), bytes(std::move(b)), label(std::move(l)) {}
  char type;  // i Int32, u UInt16, d Double, b Bool, B Boolean, p Point3d, q Point2d, v Vector3d, w Vector2d,
              // h hard pointer id, x bytes
  double x, y, z;
  Adesk::Int32 value;
  std::vector<char> bytes;
  std::string label;
};

// An old record built item by item, written to a filer whole, cut or with one item changed.
class Record {
 public:
  Record& I(Adesk::Int32 v, std::string label = "") { return Add({'i', 0, 0, 0, v, {}, std::move(label)}); }
  Record& U(Adesk::Int32 v) { return Add({'u', 0, 0, 0, v, {}, ""}); }
  Record& D(double v) { return Add({'d', v}); }
  Record& Flag(bool v) { return Add({'b', 0, 0, 0, v}); }
  Record& Boolean(bool v) { return Add({'B', 0, 0, 0, v}); }
  Record& P(double x, double y, double z = 0) { return Add({'p', x, y, z}); }
  Record& Q(double x, double y) { return Add({'q', x, y}); }
  Record& V(double x, double y, double z = 0) { return Add({'v', x, y, z}); }
  Record& W(double x, double y) { return Add({'w', x, y}); }
  Record& H() { return Add({'h'}); }
  Record& X(std::size_t n) { return Add({'x', 0, 0, 0, 0, std::vector<char>(n, 'a'), ""}); }
  // A byte block: its length, then the bytes.
  Record& Block(const std::string& bytes, std::string label) {
    I(static_cast<Adesk::Int32>(bytes.size()), std::move(label));
    if (!bytes.empty()) Add({'x', 0, 0, 0, 0, std::vector<char>(bytes.begin(), bytes.end()), ""});
    return *this;
  }
  Record& Text(const std::string& text) { return Block(text + std::string(1, '\0'), "text length"); }

  std::size_t size() const { return m_items.size(); }
  const Item& at(std::size_t i) const { return m_items[i]; }
  // The index of the first item of the label.
  std::size_t Find(const std::string& label) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
      if (m_items[i].label == label) return i;
    ADD_FAILURE() << "no item " << label;
    return 0;
  }

  // The first cut items, the one at changed getting the value (Int32) or its bytes flipped.
  void Write(AcDbDwgFiler& filer, std::size_t cut = SIZE_MAX, std::size_t changed = SIZE_MAX,
             Adesk::Int32 value = 0) const {
    for (std::size_t i = 0; i < m_items.size() && i < cut; ++i) {
      Item item = m_items[i];
      if (i == changed) {
        item.value = value;
        for (char& c : item.bytes) c = static_cast<char>(~c);
      }
      switch (item.type) {
        case 'i':
          filer.writeInt32(item.value);
          break;
        case 'u':
          filer.writeUInt16(static_cast<Adesk::UInt16>(item.value));
          break;
        case 'd':
          filer.writeDouble(item.x);
          break;
        case 'b':
          filer.writeBool(item.value != 0);
          break;
        case 'B':
          filer.writeBoolean(item.value != 0);
          break;
        case 'p':
          filer.writePoint3d(AcGePoint3d(item.x, item.y, item.z));
          break;
        case 'q':
          filer.writePoint2d(AcGePoint2d(item.x, item.y));
          break;
        case 'v':
          filer.writeVector3d(AcGeVector3d(item.x, item.y, item.z));
          break;
        case 'w':
          filer.writeVector2d(AcGeVector2d(item.x, item.y));
          break;
        case 'h':
          filer.writeHardPointerId(AcDbObjectId());
          break;
        case 'x':
          filer.writeBytes(item.bytes.data(), item.bytes.size());
          break;
      }
    }
  }

 private:
  Record& Add(Item item) {
    m_items.push_back(std::move(item));
    return *this;
  }
  std::vector<Item> m_items;
};

inline void Reference(Record& r) {
  r.I(1, "reference version").X(16).I(0).H();
}

inline void Link(Record& r) {
  r.I(1, "link version").I(0).I(0);
  for (int i = 0; i < 3; ++i) Reference(r);
  r.Block("link", "link block").X(50).X(50).I(0);
}

// A header of version h: origin (1, 2, 0), direction +Y, scale 2.5, one reference of each list and
// one link of each list.
inline void Header(Record& r, Adesk::Int32 h = 3) {
  r.I(h, "header version").D(0).I(0).I(1, "sub-version").X(16).I(0).H();
  r.Block("one", "header block").Block("", "").Block("three", "");
  r.X(50).X(100).X(100).Block("four", "").I(0).I(0);
  r.P(1, 2, 0).V(0, 1, 0).V(0, 0, 1);
  Reference(r);
  for (int i = 0; i < 3; ++i) {
    r.I(1, "reference count");
    Reference(r);
  }
  for (int i = 0; i < 2; ++i) {
    r.I(1, "link count");
    Link(r);
  }
  r.D(2.5).D(0).X(50).I(0).I(0).X(30);
  if (h > 1) r.I(0);
}

// The trailer: colour 3, null linetype, lineweight 50, linetype scale 1; version 1's extra fields.
inline void Trailer(Record& r, Adesk::Int32 e) {
  r.U(3).H().I(50).D(1.0);
  if (e == 1) r.H().Block("old", "");
}

inline void HatchEdge(Record& r, Adesk::Int32 edge) {
  r.I(edge, "edge kind");
  switch (edge) {
    case 1:
      r.Q(0, 0).Q(4, 0);
      break;
    case 2:
      r.Q(0, 0).D(2).W(1, 0).Boolean(false).D(0).D(3.14159);
      break;
    case 3:
      r.Q(0, 0).W(1, 0).W(0, 1).D(3).D(1).D(0).D(3.14159);
      break;
    case 4:
      r.D(1e-6).D(1e-6).W(1, 0).W(1, 0).I(3, "fit count").Q(0, 0).Q(2, 1).Q(4, 0);
      break;
  }
}

// An entity record of the kind (1 to 9; 5 with edge loops of the edge kind, 0 a polyline loop).
inline void Entity(Record& r, Adesk::Int32 kind, Adesk::Int32 e = 3, Adesk::Int32 edge = 0) {
  r.I(e, "entity version").I(kind, "kind");
  switch (kind) {
    case 1:
      r.P(0, 0).P(5, 0).V(0, 0, 1).D(0);
      break;
    case 2:
      r.P(0, 0).D(2).V(0, 0, 1).D(0);
      break;
    case 3:
      r.P(0, 0).D(2).D(0).D(1.5).V(0, 0, 1).D(0);
      break;
    case 4:
      r.I(2, "vertex count").Q(0, 0).D(0.5).D(0.1).D(0.2).Q(5, 0).D(0).D(0).D(0);
      r.Boolean(false).V(0, 0, 1).D(0);
      break;
    case 5:
      r.V(0, 0, 1).D(0).I(0).D(1).D(0).D(1).Flag(false).I(1).Text("SOLID").I(1, "loop count");
      if (edge == 0) {
        r.Flag(true).I(1).I(3, "loop vertex count").Q(0, 0).Q(4, 0).Q(4, 4).I(0, "bulge count");
      } else {
        r.Flag(false).I(1).I(edge == 3 || edge == 2 ? 1 : 3, "edge count");
        HatchEdge(r, edge);
        if (edge == 1 || edge == 4) {
          r.I(1).Q(4, 0).Q(4, 4);
          r.I(1).Q(4, 4).Q(0, 0);
        }
      }
      break;
    case 6:
      r.Text("Текст").V(0, 0, 1).I(0).I(0).D(2.5).D(0).D(0).D(0).D(1).H().P(1, 1).P(1, 1);
      break;
    case 7:
      if (e == 1) {
        r.Text("old");
        break;
      }
      r.Text("Много").I(1).I(1).I(1).D(1).D(0).D(2.5).D(20).V(1, 0, 0).V(0, 0, 1).H().P(0, 0);
      break;
    case 8:
      r.D(0).V(1, 0).V(1, 0).I(3, "spline fit count").P(0, 0).P(2, 1).P(4, 0);
      break;
    case 9:
      r.P(0, 0).V(0, 0, 1).V(3, 0).D(0.5).D(0).D(6.28318);
      break;
  }
  Trailer(r, e);
}

// A whole record of version v: header, the first list of the entities given, a line in each of the
// other lists, then one dropped word, one dropped entry and an id in each id list.
inline Record Data(const std::function<void(Record&)>& entities, int count, Adesk::Int32 v = 2, Adesk::Int32 h = 3,
            int secondCount = 1) {
  Record r;
  r.I(v, "record version");
  Header(r, h);
  r.I(count, "list count");
  entities(r);
  r.I(secondCount, "list count");
  for (int i = 0; i < secondCount; ++i) Entity(r, 1);
  r.I(1, "list count");
  Entity(r, 1);
  r.I(1, "word count").I(7);
  r.I(1, "entry count").I(0).U(0).I(0).D(0).D(0);
  if (v >= 2) r.H().Flag(false);
  r.I(1, "id count").H().I(1, "id count").H();
  return r;
}

}  // namespace kvs::testing::legacy_record
