#pragma once

#include <string>
#include <vector>

namespace Pelkan {

// A square tridiagonal matrix of size N: A below the diagonal (A[0] unused), B on it, C above it (C[N-1]
// unused). Solve runs the forward elimination and back substitution of the tridiagonal algorithm.
class TriDiagonalMatrixF {
public:
	explicit TriDiagonalMatrixF(int n);

	int N() const { return static_cast<int>(B.size()); }
	// Zero off the three diagonals.
	float operator()(int row, int col) const;
	float& At(int row, int col);
	// Throws std::invalid_argument when d is not of size N.
	std::vector<float> Solve(const std::vector<float>& d) const;
	// A debug text of the whole matrix.
	std::string ToDisplayString(const std::string& fmt = "", const std::string& prefix = "") const;

	std::vector<float> A;
	std::vector<float> B;
	std::vector<float> C;
};

} // namespace Pelkan
