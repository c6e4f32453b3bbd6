// Materials, textures and rendering techniques with their tables.
#include "database/facade_access.h"

namespace TarnwickLib {

using database::Consume;
using database::NewJsonObject;
using database::NewObject;

// ---------------------------------------------------------------------------
// CHCMaterial and CHCMaterialTable
// ---------------------------------------------------------------------------

CHCMaterial::CHCMaterial() {}
CHCMaterial::~CHCMaterial() {}

// The technique name is not kept, and GetTech does not depend on it: it makes a new CHCTechnique
// in its initial state on each call.
bool CHCMaterial::SetTech(const char*) { return true; }
CHCObjPtr<CHCTechnique> CHCMaterial::GetTech() const { return NewObject<CHCTechnique>(); }
CHCObjPtr<CHCStringCollection> CHCMaterial::GetTextureNames() const {
  return NewObject<CHCStringCollection>();
}
// The caller gets a raw pointer and must delete it. Each call allocates another object, so calling
// this twice means two deletes.
CMyJsonObj* CHCMaterial::GetMaterialDef() const { return NewJsonObject(); }
// The JSON object is neither kept nor deleted here, so it stays with the caller. Passing the
// result of GetMaterialDef straight in would lose the only pointer to it.
bool CHCMaterial::SetMaterialDef(CMyJsonObj*) { return true; }

CHCMaterialTable::CHCMaterialTable() {}
CHCMaterialTable::~CHCMaterialTable() {}

// The result is non-null for any name, so it cannot show whether a material of that name is
// stored. It is also a fresh object, so changes to it reach no other holder.
CHCObjPtr<CHCMaterial> CHCMaterialTable::GetMaterial(const char*, bool) const {
  return NewObject<CHCMaterial>();
}
CHCObjPtr<CHCMaterial> CHCMaterialTable::CreateMaterialBuffer() const {
  return NewObject<CHCMaterial>();
}
// The parameter is a counted pointer of its own. If the caller keeps a pointer too, the count is 2
// on entry and 1 after Consume, and the material lives on. If the caller gave up its pointer, the
// material is freed here.
bool CHCMaterialTable::SaveMaterial(CHCObjPtr<CHCMaterial> material) {
  Consume(material);
  return true;
}
CHCObjPtr<CHCSetOfTileset> CHCMaterialTable::GetSetOfTileset() const {
  return NewObject<CHCSetOfTileset>();
}

// ---------------------------------------------------------------------------
// CHCTexture and CHCTextureTable
// ---------------------------------------------------------------------------

CHCTexture::CHCTexture() {}
CHCTexture::~CHCTexture() {}

// Format, filters and wrap modes are fixed values that do not follow the setters below: after
// SetFormat with another format this still returns eRGBA.
CHCTexture::EFormat CHCTexture::GetFormat() const { return eRGBA; }
CHCTexture::EFilterType CHCTexture::GetMinFilter() const { return eLinearMipmapLinear; }
CHCTexture::EFilterType CHCTexture::GetMagFilter() const { return eLinearMipmapLinear; }
CHCTexture::EWrapType CHCTexture::GetWrapS() const { return eMirroredRepeat; }
CHCTexture::EWrapType CHCTexture::GetWrapT() const { return eMirroredRepeat; }
bool CHCTexture::SetFormat(EFormat) { return true; }
bool CHCTexture::SetMinFilter(EFilterType) { return true; }
bool CHCTexture::SetMagFilter(EFilterType) { return true; }
bool CHCTexture::SetWrapS(EWrapType) { return true; }
bool CHCTexture::SetWrapT(EWrapType) { return true; }
// Neither the buffer nor the length is written, although the result is true. Initialise both
// before the call if they are read afterwards.
bool CHCTexture::GetImageName(char*, int&) const { return true; }
bool CHCTexture::SetImageName(const char*) { return true; }
// The blob is new and belongs to the caller alone, so adding data to it does not alter the
// texture.
CHCObjPtr<CHCBlob> CHCTexture::GetImage() const { return NewObject<CHCBlob>(); }
// The blob is let go before returning and the texture holds no reference to it, so it lives on
// only if someone else has a pointer to it.
bool CHCTexture::SetImage(CHCObjPtr<CHCBlob> blob) {
  Consume(blob);
  return true;
}

CHCTextureTable::CHCTextureTable() {}
CHCTextureTable::~CHCTextureTable() {}

CHCObjPtr<CHCTexture> CHCTextureTable::GetTexture(const char*, bool) const {
  return NewObject<CHCTexture>();
}
CHCObjPtr<CHCTexture> CHCTextureTable::CreateTextureBuffer() const {
  return NewObject<CHCTexture>();
}
bool CHCTextureTable::SaveTexture(CHCObjPtr<CHCTexture> texture) {
  Consume(texture);
  return true;
}

// ---------------------------------------------------------------------------
// CHCTechnique and CHCTechniqueTable
// ---------------------------------------------------------------------------

CHCTechnique::CHCTechnique() {}
CHCTechnique::~CHCTechnique() {}

// Ownership is as for GetMaterialDef: both definition getters return a new raw object that the
// caller must delete.
CMyJsonObj* CHCTechnique::GetTechDef() const { return NewJsonObject(); }
CMyJsonObj* CHCTechnique::GetProgramDef() const { return NewJsonObject(); }
// The two definition setters leave the object with the caller, unlike the CHCObjPtr arguments in
// this file, which are released by Consume.
bool CHCTechnique::SetTechDef(CMyJsonObj*) { return true; }
bool CHCTechnique::SetProgramDef(CMyJsonObj*) { return true; }
// The result is null for every shader type, so check it before passing it on as source text.
const char* CHCTechnique::GetShader(EShaderType) const { return nullptr; }
bool CHCTechnique::SetShader(EShaderType, const char*) { return true; }

CHCTechniqueTable::CHCTechniqueTable() {}
CHCTechniqueTable::~CHCTechniqueTable() {}

CHCObjPtr<CHCTechnique> CHCTechniqueTable::GetTechnique(const char*, bool) const {
  return NewObject<CHCTechnique>();
}
CHCObjPtr<CHCTechnique> CHCTechniqueTable::CreateTechniqueBuffer() const {
  return NewObject<CHCTechnique>();
}
// The save operations of the three tables follow one pattern: release the argument, then report
// true. The release comes first so that a last reference is gone before the caller sees the
// result.
bool CHCTechniqueTable::SaveTechnique(CHCObjPtr<CHCTechnique> technique) {
  Consume(technique);
  return true;
}

}  // namespace TarnwickLib
