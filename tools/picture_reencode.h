#pragma once
// Pictures go into a film as baseline colour JPEGs, the only pictures the player decodes. Such a
// JPEG is stored byte for byte; any other picture (progressive or greyscale JPEG, PNG) is decoded
// and encoded again as a high-quality baseline colour JPEG.

#include <string>
#include <vector>

#include "container/film_container_writer.h"

// Fills `piece` (the file itself, or the new JPEG's bytes) and the picture's size. 0 with a
// message when the file cannot be read or is not a picture.
int PreparePicture(const std::string& path, MediaPiece& piece, int& width, int& height,
                   std::string& error);

struct JpegFrameHeader;
// 0 with a message when the walked picture is cut short or holds too few bytes for its size.
int CheckJpegData(const JpegFrameHeader& header, std::string& error);

// The re-encoding alone, from a JPEG or PNG in memory.
int ReencodeAsBaselineJpeg(const std::vector<unsigned char>& picture,
                           std::vector<unsigned char>& jpeg, int& width, int& height,
                           std::string& error);
