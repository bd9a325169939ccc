/*
 * Stores a tridiagonal matrix as three vectors, each indexed by row, and solves linear systems
 * with it. Reading and writing a cell pick the vector from row minus column; Solve works on the
 * vectors directly and leaves the matrix unchanged.
 */
#include "core/controls/TriDiagonalMatrixF.h"

#include "platform/base/Format.h"

#include <stdexcept>

namespace Pelkan {

// B and C take their size from A, which relies on A being declared first. A negative n gives an
// empty matrix.
TriDiagonalMatrixF::TriDiagonalMatrixF(int n) : A(static_cast<size_t>(n > 0 ? n : 0)), B(A.size()), C(A.size()) {}

float TriDiagonalMatrixF::operator()(int row, int col) const {
	// Cell (2, 3) gives -1 and reads C[2]; cell (3, 2) gives 1 and reads A[3].
	const int di = row - col;
	if (di == 0) {
		return B[static_cast<size_t>(row)];
	}
	if (di == -1) {
		return C[static_cast<size_t>(row)];
	}
	if (di == 1) {
		return A[static_cast<size_t>(row)];
	}
	return 0;
}

float& TriDiagonalMatrixF::At(int row, int col) {
	const int di = row - col;
	if (di == 0) {
		return B[static_cast<size_t>(row)];
	}
	if (di == -1) {
		return C[static_cast<size_t>(row)];
	}
	if (di == 1) {
		return A[static_cast<size_t>(row)];
	}
	// Cells off the diagonals have no storage to refer to, so unlike the read this cannot answer
	// with zero.
	throw std::out_of_range("Only the main, super, and sub diagonals can be set.");
}

std::vector<float> TriDiagonalMatrixF::Solve(const std::vector<float>& d) const {
	const int n = N();
	if (static_cast<int>(d.size()) != n) {
		throw std::invalid_argument("The input d is not the same size as this matrix.");
	}
	std::vector<float> cPrime(static_cast<size_t>(n));
	std::vector<float> dPrime(static_cast<size_t>(n));
	std::vector<float> x(static_cast<size_t>(n));
	if (n == 0) {
		return x;
	}
	if (n > 1) {
		cPrime[0] = C[0] / B[0];
	}
	// Stops before the last row, which has no cell above the diagonal; its cPrime is never read.
	for (int i = 1; i < n - 1; ++i) {
		cPrime[static_cast<size_t>(i)] =
		    C[static_cast<size_t>(i)] /
		    (B[static_cast<size_t>(i)] - cPrime[static_cast<size_t>(i - 1)] * A[static_cast<size_t>(i)]);
	}
	dPrime[0] = d[0] / B[0];
	for (int i = 1; i < n; ++i) {
		const auto k = static_cast<size_t>(i);
		dPrime[k] = (d[k] - dPrime[k - 1] * A[k]) / (B[k] - cPrime[k - 1] * A[k]);
	}
	x[static_cast<size_t>(n - 1)] = dPrime[static_cast<size_t>(n - 1)];
	// Runs upwards because each unknown needs the one below it.
	for (int i = n - 2; i >= 0; --i) {
		const auto k = static_cast<size_t>(i);
		x[k] = dPrime[k] - cPrime[k] * x[k + 1];
	}
	return x;
}

std::string TriDiagonalMatrixF::ToDisplayString(const std::string& fmt, const std::string& prefix) const {
	const int n = N();
	if (n == 0) {
		return prefix + "0x0 Matrix";
	}
	std::string text;
	for (int r = 0; r < n; ++r) {
		text += prefix;
		for (int c = 0; c < n; ++c) {
			text += Engine::Format::ToText((*this)(r, c));
			if (c < n - 1) {
				text += ", ";
			}
		}
		text += "\n";
	}
	return text;
}

} // namespace Pelkan
