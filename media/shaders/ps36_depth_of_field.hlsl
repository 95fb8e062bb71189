// Depth of field: mixes the sharp image over a square of b pixels, b being the pixel's blur radius.
// Samples whose own radius is too large to reach this pixel contribute the centre colour instead.
Texture2D<float4> tex : register(t0);
Texture2D<float> blur : register(t1);
SamplerState ss : register(s0);

float4 main(float4 position : SV_Position) : SV_Target0 {
    uint w, h;
    tex.GetDimensions(w, h);
    float2 size = float2(w, h);
    float2 uv = position.xy / size;
    float4 centre = tex.Sample(ss, uv);
    float b = blur.Sample(ss, uv);
    if (b < 1.05) return centre;
    int n = clamp((int)(b / 2 + 1.5), 1, 16);
    float reach = b > 64 ? 64 : 66;
    float half = n / 2.0;
    float gridCentre = (n - 1) / 2.0;
    float4 sum = centre * half;
    float total = half;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            float2 at = (position.xy + (float2(i, j) + 0.5) * (b / n) - b / 2) / size;
            float radius = blur.Sample(ss, at);
            float weight = (half - length(float2(i, j) - gridCentre)) * min(b, radius);
            sum += (radius <= reach ? tex.Sample(ss, at) : centre) * weight;
            total += weight;
        }
    }
    // Negative ring weights can cancel the rest; the sharp pixel is then the only sound answer.
    return total > 0.0001 ? sum / total : centre;
}
