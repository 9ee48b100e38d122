/*
 * Builds shapes as closures that return the signed distance from a point. Basic forms compute it
 * directly; the combining functions own the shapes passed to them and call them on the same point
 * or, for moves, on a changed one. Nothing is evaluated until the finished shape is called, so
 * cost grows with nesting. No state is shared or altered between calls.
 */
#include "MShapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace kirva::pointergen {
namespace {

double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double Length(Vec2 a) { return std::sqrt(Dot(a, a)); }

double DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const double lengthSquared = Dot(ab, ab);
    // t is the position of the nearest point along the segment, clamped so that points beyond an
    // end measure to that end. A segment of zero length counts as the point a, which avoids
    // dividing by zero.
    const double t = lengthSquared > 0.0 ? std::clamp(Dot(p - a, ab) / lengthSquared, 0.0, 1.0) : 0.0;
    return Length(p - (a + ab * t));
}

} // namespace

Shape Polygon(std::vector<Vec2> vertices) {
    return [v = std::move(vertices)](Vec2 p) {
        double nearest = std::numeric_limits<double>::max();
        bool inside = false;
        // j trails i by one and starts at the last vertex, which closes the outline. The crossing
        // test divides only for edges with ends on different sides of p.y, so horizontal edges
        // never divide by zero.
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            nearest = std::min(nearest, DistanceToSegment(p, v[j], v[i]));
            // Even-odd crossing test of a ray towards +x.
            if ((v[i].y > p.y) != (v[j].y > p.y) &&
                p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
                inside = !inside;
            }
        }
        return inside ? -nearest : nearest;
    };
}

Shape Circle(Vec2 centre, double radius) {
    return [=](Vec2 p) { return Length(p - centre) - radius; };
}

Shape Capsule(Vec2 from, Vec2 to, double halfWidth) {
    return [=](Vec2 p) { return DistanceToSegment(p, from, to) - halfWidth; };
}

Shape RoundedBox(Vec2 centre, Vec2 halfSize, double cornerRadius) {
    return [=](Vec2 p) {
        // qx and qy are measured from the box shrunk by the corner radius. With half extents 10
        // and 2.7 and radius 1, the centre gives -9 and -1.7, so the result is 0 - 1.7 - 1 = -2.7,
        // the distance to the nearest side.
        const double qx = std::abs(p.x - centre.x) - halfSize.x + cornerRadius;
        const double qy = std::abs(p.y - centre.y) - halfSize.y + cornerRadius;
        const double outside = Length({std::max(qx, 0.0), std::max(qy, 0.0)});
        return outside + std::min(std::max(qx, qy), 0.0) - cornerRadius;
    };
}

Shape Arc(Vec2 centre, double radius, double halfWidth, double start, double sweep) {
    return [=](Vec2 p) {
        const Vec2 d = p - centre;
        constexpr double kTurn = 2.0 * std::numbers::pi;
        double angle = std::atan2(d.y, d.x) - start;
        // Brings the angle into one turn from 0, as atan2 jumps at the negative x axis. An angle
        // of -pi/4 becomes 7pi/4 and so lies outside a sweep of pi.
        angle -= kTurn * std::floor(angle / kTurn);
        if (angle <= sweep) {
            return std::abs(Length(d) - radius) - halfWidth;
        }
        // Outside the sweep the nearer end point counts, which gives the round ends.
        const Vec2 first = centre + Vec2{std::cos(start), std::sin(start)} * radius;
        const Vec2 last = centre + Vec2{std::cos(start + sweep), std::sin(start + sweep)} * radius;
        return std::min(Length(p - first), Length(p - last)) - halfWidth;
    };
}

Shape Union(std::vector<Shape> shapes) {
    return [s = std::move(shapes)](Vec2 p) {
        // Without any shapes this value is returned, so an empty union is outside everywhere.
        double d = std::numeric_limits<double>::max();
        for (const Shape& shape : s) {
            d = std::min(d, shape(p));
        }
        return d;
    };
}

Shape Union(std::initializer_list<Shape> shapes) { return Union(std::vector<Shape>(shapes)); }

Shape Subtract(Shape from, Shape cut) {
    // Negating b swaps its inside and outside; the maximum is negative where p is inside a and
    // outside b.
    return [a = std::move(from), b = std::move(cut)](Vec2 p) { return std::max(a(p), -b(p)); };
}

Shape Intersect(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](Vec2 p) { return std::max(a(p), b(p)); };
}

Shape Grow(Shape shape, double by) {
    // A point 1.0 outside the edge, grown by 1.3, yields -0.3 and is now inside.
    return [s = std::move(shape), by](Vec2 p) { return s(p) - by; };
}

Shape Rotate(Shape shape, Vec2 pivot, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return [shape = std::move(shape), pivot, c, s](Vec2 p) {
        // Turning the point back by the angle turns the shape forward.
        const Vec2 d = p - pivot;
        // With y down and a quarter turn about the origin, p = (0, 1) samples the shape at (1, 0):
        // what lay to the right now appears below.
        return shape(pivot + Vec2{c * d.x + s * d.y, -s * d.x + c * d.y});
    };
}

Shape Translate(Shape shape, Vec2 by) {
    return [s = std::move(shape), by](Vec2 p) { return s(p - by); };
}

Shape Scale(Shape shape, Vec2 pivot, double factor) {
    // The factor must be positive. The sampled distance is in unscaled units, so it is multiplied
    // back: a circle of radius 10 scaled by 0.9 about its centre gives (11.11 - 10) * 0.9 = 1 at
    // 10 units out, matching a radius of 9.
    return [s = std::move(shape), pivot, factor](Vec2 p) { return s(pivot + (p - pivot) * (1.0 / factor)) * factor; };
}

} // namespace kirva::pointergen
