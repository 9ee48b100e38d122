#pragma once

// Shapes as signed distance functions in design units (a 32 x 32 grid, y down):
// negative inside, positive outside, zero on the edge. Distances let the
// canvas anti-alias every edge analytically and grow any shape into its own
// outline or shadow by subtracting a width.

#include <functional>
#include <initializer_list>
#include <vector>

namespace kirva::pointergen {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, double k) { return {a.x * k, a.y * k}; }
};

using Shape = std::function<double(Vec2)>;

// A closed polygon; the winding direction does not matter.
Shape Polygon(std::vector<Vec2> vertices);
Shape Circle(Vec2 centre, double radius);
// A straight stroke with round ends.
Shape Capsule(Vec2 from, Vec2 to, double halfWidth);
// A rectangle with rounded corners, given by its centre and half extents.
Shape RoundedBox(Vec2 centre, Vec2 halfSize, double cornerRadius);
// A stroke along a circular arc with round ends, from angle `start` sweeping
// `sweep` radians clockwise on screen (y grows downwards).
Shape Arc(Vec2 centre, double radius, double halfWidth, double start, double sweep);

Shape Union(std::initializer_list<Shape> shapes);
Shape Union(std::vector<Shape> shapes);
Shape Subtract(Shape from, Shape cut);
Shape Intersect(Shape a, Shape b);
// Positive `by` grows the shape, negative shrinks it.
Shape Grow(Shape shape, double by);
// Rotates a shape by `angle` radians clockwise on screen around `pivot`.
Shape Rotate(Shape shape, Vec2 pivot, double angle);
Shape Translate(Shape shape, Vec2 by);
// Scales a shape by `factor` around `pivot`; distances scale with it.
Shape Scale(Shape shape, Vec2 pivot, double factor);

} // namespace kirva::pointergen
