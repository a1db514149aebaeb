#pragma once
// Conversions between the kit's records and Bullet's; included by the kit's sources only.
#include <btBulletDynamicsCommon.h>

#include "phys/Math.h"

namespace phys {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(const Transform& t) { return btTransform(ToBt(t.orientation), ToBt(t.position)); }
inline Transform FromBt(const btTransform& t) { return {FromBt(t.getOrigin()), FromBt(t.getRotation())}; }

}  // namespace phys
