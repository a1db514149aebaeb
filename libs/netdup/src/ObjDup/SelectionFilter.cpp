#include "ObjDup/SelectionFilter.h"

#include "ObjDup/DuplicatedObject.h"

// The object's handle decides, read as it stands (an object not yet given its ID included).
bool SelectionFilter::AcceptDO(DuplicatedObject* pDO) const { return pDO != nullptr && AcceptHandle(pDO->GetHandleRef()); }
